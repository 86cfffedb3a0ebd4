#include "services/busy_file.h"

#include "foundation/dates.h"
#include "foundation/run_state.h"
#include "platform/exclusive_create.h"
#include "platform/stamps.h"

namespace {

// Creation attempts: a stale file removed by us may be claimed by a run started at the same
// moment; then that run is the live one and the next look says so.
constexpr int kClaimAttempts = 3;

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

// Seconds since 1970 of a file's last write, as the packed stamps compare them.
int64_t AgeBaseOf(int64_t modified) {
  return DosStampToUnixTime(PackHostTime(static_cast<std::time_t>(modified)));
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
        break;
      case HolderState::kUnlocked:
        break;
    }
    // Stale: remove it, but only while it is still the file judged stale (held locked by us
    // meanwhile where locks exist, so no other run judges it at the same time).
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
