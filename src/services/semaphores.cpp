#include "services/semaphores.h"

#include "console/break_question.h"
#include "console/console_windows.h"
#include "console/keyboard.h"
#include "console/message_box.h"
#include "foundation/build_flavour.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/program_hooks.h"
#include "foundation/settings.h"
#include "platform/sleeping.h"
#include "services/busy_file.h"
#include "services/file_operations.h"

namespace {

constexpr int kStepsPerLook = 50;  // the file is looked at every 50 pauses of 100 ms

int64_t SystemNow() { return CurrentUnixTime(); }
// A request to stop ends the pause at once, and the wait with it (CheckBreak in the loop).
void SystemPause(int ms) { SleepMilliseconds(ms, BreakPending); }

int64_t Now(const IdleWaitClock& clock) { return clock.now ? clock.now() : SystemNow(); }
void Pause(const IdleWaitClock& clock, int ms) {
  if (clock.pause_ms)
    clock.pause_ms(ms);
  else
    SystemPause(ms);
}

std::string NameWithoutDirectory(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string RemainingText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds > 0xFFFF) seconds = 0xFFFF;
  return FormatSeconds(static_cast<uint16_t>(seconds));
}

}  // namespace

void WaitForSemaphore(const std::string& name, int hours, uint16_t stamp_flag, IdleTime& idle) {
  const IdleWaitClock& clock = idle.clock;
  uint32_t stamp = FindFileStamp(name, stamp_flag);
  if (stamp == 0) return;
  int64_t expiry = DosStampToUnixTime(stamp) + static_cast<int64_t>(hours) * 3600;
  int64_t start = Now(clock);
  if (start >= expiry) return;

  int64_t shown = expiry - start;
  std::string text = "\x03 Semaphore (~" + NameWithoutDirectory(name) + "~) detected. \x03\r\n" +
                     "\xEDIdle state entered (\xED" + RemainingText(shown) + "\xED)";
  ShowMessageBox(3, "WAITING", text, nullptr, 0);
  LogLine(':', "Idle state entered");
  RefreshBusyFile();

  int counter = kStepsPerLook;
  for (;;) {
    int64_t now = Now(clock);
    if (now > expiry) break;
    int64_t remaining = expiry - now;
    if (remaining != shown) {
      shown = remaining;
      // The redrawn line is centred while the first one stood at column 1: clear the row
      // first, so that no piece of the longer first drawing stays beside it.
      ClearWindowRow(2);
      WriteAt(1, 2, "\x03\xEDIdle state entered (\xED" + RemainingText(remaining) + "\xED)");
      continue;
    }
    Pause(clock, 100);
    // The DOS console reads and drops a key typed meanwhile (a Ctrl-C or Ctrl-Break among them
    // raises the break question).
    if constexpr (kDosFlavour)
      if (IsKeyWaiting()) WaitForKey();
    CheckBreak();
    if (--counter == 0) {
      if (FindFileStamp(name, stamp_flag) == 0) break;
      // A long wait must not let the busy file look stale to another run.
      RefreshBusyFile();
      counter = kStepsPerLook;
    }
  }
  // Seconds waited, from the clock (a wait across midnight counts right).
  int64_t waited = Now(clock) - start;
  if (waited > 0) idle.seconds += static_cast<uint32_t>(waited);
  CloseCurrentWindow();
  LogLine(':', "Idle state released");
}

bool IsOwnSemaphore(const SemaphoreList& list, const std::string& name) {
  for (const SemaphoreRec& rec : list)
    if (rec.name == name && (rec.flags & kSemaphoreSet) && (rec.flags & kSemaphoreCreated))
      return true;
  return false;
}

void RecheckSemaphores(const Settings& cfg, IdleTime& idle) {
  // The main run rechecks before every area: the busy file's stamp is kept fresh with it.
  RefreshBusyFile();
  RecheckSemaphoresInArea(cfg, idle);
}

void RecheckSemaphoresInArea(const Settings& cfg, IdleTime& idle) {
  const SemaphoreList& list = cfg.semaphore_list;
  for (const SemaphoreRec& rec : list) {
    if ((rec.flags & kSemaphoreCheck) && !IsOwnSemaphore(list, rec.name))
      WaitForSemaphore(rec.name, rec.hours, cfg.creation_date_flag, idle);
  }
}

void DeleteOwnSemaphores(const SemaphoreList& list) {
  for (const SemaphoreRec& rec : list)
    if ((rec.flags & kSemaphoreSet) && (rec.flags & kSemaphoreCreated))
      DeleteFileForce(rec.name);
}
