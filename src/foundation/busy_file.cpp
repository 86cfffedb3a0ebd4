#include "foundation/busy_file.h"

#include "foundation/dates.h"
#include "foundation/run_state.h"
#include "platform/dir_cache.h"
#include "platform/dos_path.h"
#include "platform/exclusive_create.h"
#include "platform/stamps.h"

namespace {

// Creation attempts: a stale file removed by us may be claimed by a run started at the same
// moment; then that run is the live one and the next look says so.
constexpr int kClaimAttempts = 3;

struct BusyFileRec {
  bool ours = false;
  std::string host;      // host path of the file we created
  std::string host_dir;  // its directory
  std::string leaf;      // its name as created
  // The file, kept open (and locked where the file system allows) for the whole run; its
  // identity tells whether the path still names it.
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

BusyClaim ClaimInto(BusyFileRec& rec, const std::string& path, int64_t now);

}  // namespace

BusyClaim ClaimBusyFile(const std::string& path, int64_t now) {
  // Claimed afresh; a file this process still holds from an earlier claim counts as another
  // run's until the claim is over.
  BusyFileRec rec;
  BusyClaim claim = ClaimInto(rec, path, now);
  Busy() = std::move(rec);
  return claim;
}

namespace {

BusyClaim ClaimInto(BusyFileRec& rec, const std::string& path, int64_t now) {
  ResolvedPath resolved = ResolveDosPath(path);
  if (resolved.host.empty() || resolved.dir_missing) return BusyClaim::kCannotCreate;
  const std::string& host = resolved.host;
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    switch (CreateMarkerFile(resolved.host_dir, host, rec.file)) {
      case CreateOutcome::kCreated:
        rec.ours = true;
        rec.host = host;
        rec.host_dir = resolved.host_dir;
        rec.leaf = resolved.leaf;
        NoteEntryAdded(resolved.host_dir.empty() ? "." : resolved.host_dir, resolved.leaf);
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
    switch (ProbeMarkerHolder(host, probe, modified)) {
      case HolderState::kGone:
        continue;  // gone meanwhile: try once more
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
    if (RemoveIfSameFile(host, probe.id) != 0) return BusyClaim::kCannotCreate;
    NoteEntryRemoved(resolved.host_dir.empty() ? "." : resolved.host_dir, resolved.leaf);
  }
  return BusyClaim::kAnotherRun;
}

}  // namespace

bool BusyFileIsOurs() {
  BusyFileRec& rec = Busy();
  if (rec.ours && !PathNamesFile(rec.host, rec.file.id)) {
    // Removed or replaced by another run: the exit step must leave that one alone.
    rec.ours = false;
    rec.file.Close();
    Run().busy_file_not_ours = true;
  }
  return rec.ours;
}

void RefreshBusyFile() {
  if (!BusyFileIsOurs()) return;
  TouchFile(Busy().host);
}

void ReleaseBusyFile() {
  BusyFileRec& rec = Busy();
  if (!BusyFileIsOurs()) return;
  if (RemoveIfSameFile(rec.host, rec.file.id) == 0)
    NoteEntryRemoved(rec.host_dir.empty() ? "." : rec.host_dir, rec.leaf);
  rec.file.Close();
  rec.ours = false;
}
