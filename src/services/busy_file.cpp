#include "services/busy_file.h"

#include "foundation/dates.h"
#include "foundation/run_state.h"
#include "platform/exclusive_create.h"
#include "platform/stamps.h"

#include <string>

namespace {

// Creation attempts: a stale file removed by us may be claimed by a run started at the same
// moment; then that run is the live one and the next look says so.
constexpr int kClaimAttempts = 3;

// Seconds since 1970 of a file's last write, as the packed stamps compare them.
int64_t AgeBaseOf(int64_t modified) {
  return DosStampToUnixTime(PackHostTime(static_cast<std::time_t>(modified)));
}

// Without file locks, removing a stale busy file is a look followed by an unlink by name, and two
// runs that judged the same file stale could both remove it: the later unlink would take the new
// file the first run has just made. So there only the run that made the take-over marker (the
// busy file's name with its last character made '~') removes a stale busy file. While the marker
// stands nobody else removes the busy file, and no run can make one while the stale one is
// there, so the look and the unlink see the same file. A marker older than this was left by a
// run killed in the middle of a take-over and is removed.
constexpr int64_t kTakeOverMaxAge = 60;  // seconds

std::string TakeOverName(const std::string& path) {
  std::string name = path;
  name.back() = '~';
  return name;
}

enum class TakeOver { kRemoved, kAnotherRun, kFailed };

// Removes the stale busy file `stale` (judged by its age) under the take-over marker.
TakeOver TakeOverStale(const std::string& path, MarkerFile& stale, int64_t now) {
  const std::string marker_name = TakeOverName(path);
  MarkerFile marker;
  switch (CreateMarkerFile(marker_name, marker)) {
    case CreateOutcome::kCreated:
      break;
    case CreateOutcome::kFailed:
      return TakeOver::kFailed;
    case CreateOutcome::kExists: {
      // Another run is taking over this moment, or one was killed while it did.
      MarkerFile probe;
      int64_t modified = 0;
      switch (ProbeMarkerHolder(marker_name, probe, modified)) {
        case HolderState::kGone:
          return TakeOver::kRemoved;  // done meanwhile: look again
        case HolderState::kNoLocks:
        case HolderState::kUnlocked:
          if (AgeBaseOf(modified) + kTakeOverMaxAge <= now)
            return RemoveMarker(probe) == 0 ? TakeOver::kRemoved : TakeOver::kFailed;
          return TakeOver::kAnotherRun;
        case HolderState::kHeld:
          return TakeOver::kAnotherRun;
        case HolderState::kNotAFile:
        case HolderState::kFailed:
          return TakeOver::kFailed;
      }
      return TakeOver::kFailed;
    }
  }
  const int removed = RemoveMarker(stale);
  const int released = RemoveMarker(marker);
  return removed == 0 && released == 0 ? TakeOver::kRemoved : TakeOver::kFailed;
}

struct BusyFileRec {
  bool ours = false;
  // The file this run created, kept open (and locked where the file system allows) for the
  // whole run; it knows whether its name still names it.
  MarkerFile file;
};

BusyFileRec& Busy() {
  static BusyFileRec rec;
  return rec;
}

BusyClaim ClaimInto(BusyFileRec& rec, const std::string& path, int64_t now) {
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    switch (CreateMarkerFile(path, rec.file)) {
      case CreateOutcome::kCreated:
        rec.ours = true;
        return BusyClaim::kOurs;
      case CreateOutcome::kFailed:
        return BusyClaim::kCannotCreate;
      case CreateOutcome::kExists:
        break;
    }
    // A busy file is there: a live run holds it locked. One that no process holds is stale at
    // once, whatever its date (a run that was killed leaves its file behind); only where the
    // file system takes no locks does its age tell.
    MarkerFile probe;
    int64_t modified = 0;
    switch (ProbeMarkerHolder(path, probe, modified)) {
      case HolderState::kGone:
        continue;  // gone meanwhile: try again
      case HolderState::kHeld:
        return BusyClaim::kAnotherRun;
      case HolderState::kNotAFile:
      case HolderState::kFailed:
        return BusyClaim::kCannotCreate;
      case HolderState::kNoLocks:
        if (AgeBaseOf(modified) + kBusyFileMaxAge > now) return BusyClaim::kAnotherRun;
        switch (TakeOverStale(path, probe, now)) {
          case TakeOver::kRemoved:
            continue;
          case TakeOver::kAnotherRun:
            return BusyClaim::kAnotherRun;
          case TakeOver::kFailed:
            return BusyClaim::kCannotCreate;
        }
        continue;
      case HolderState::kUnlocked:
        break;
    }
    // Stale: remove it, but only while it is still the file judged stale (held locked by us
    // meanwhile, so no other run judges it at the same time).
    if (RemoveMarker(probe) != 0) return BusyClaim::kCannotCreate;
  }
  return BusyClaim::kAnotherRun;
}

}  // namespace

BusyClaim ClaimBusyFile(const std::string& path, int64_t now) {
  // Claimed afresh; a file this process still holds from an earlier claim counts as another
  // run's until the claim is over.
  BusyFileRec rec;
  BusyClaim claim = ClaimInto(rec, path, now);
  Busy() = std::move(rec);
  return claim;
}

bool BusyFileIsOurs() {
  BusyFileRec& rec = Busy();
  if (rec.ours && !MarkerStillThere(rec.file)) {
    // Removed or replaced by another run: the exit step must leave that one alone.
    rec.ours = false;
    rec.file.Close();
    Run().busy_file_not_ours = true;
  }
  return rec.ours;
}

void RefreshBusyFile() {
  if (!BusyFileIsOurs()) return;
  TouchMarker(Busy().file);
}

void ReleaseBusyFile() {
  BusyFileRec& rec = Busy();
  if (!BusyFileIsOurs()) return;
  RemoveMarker(rec.file);
  rec.ours = false;
}
