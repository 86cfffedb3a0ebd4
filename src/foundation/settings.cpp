/*
 * Resets the settings record to its defaults and later releases part of its lists. Other units
 * register a freeing routine, which disposal calls after the record's own lists; a flag blocks a
 * second pass until it is reset.
 */
#include "foundation/settings.h"

#include <vector>

#include "foundation/dates.h"
#include "foundation/process_reset.h"
#include "foundation/run_state.h"

namespace {

bool g_configuration_disposed = false;

std::vector<void (*)()>& Disposers() {
  static std::vector<void (*)()> disposers;
  return disposers;
}

template <typename List>
void FreeList(List& list) {
  // Swapping with an empty temporary releases the capacity too, which clear() need not do.
  List().swap(list);
}

}  // namespace

void InitServicesUnit(Settings& cfg) {
  // The initial values of the record are the defaults of every setting; only the start time
  // depends on the run.
  cfg = Settings{};
  cfg.start_unix_time = CurrentUnixTime();
  Run().error_detail.clear();
}

void DisposeSelectionList(SelectionList& list) { FreeList(list); }
void DisposeUserLevelList(UserLevelList& list) { FreeList(list); }

void AddConfigurationDisposer(void (*dispose)()) {
  for (auto known : Disposers())
    if (known == dispose) return;
  Disposers().push_back(dispose);
}

// Registrations go as well, so units must register again before the next disposal.
void ResetConfigurationDisposal() {
  g_configuration_disposed = false;
  Disposers().clear();
}

void DisposeConfiguration(Settings& cfg) {
  if (g_configuration_disposed) return;
  // Set before the freeing starts, so a disposer that calls back in returns at once.
  g_configuration_disposed = true;
  DisposeSelectionList(cfg.create_long_desc_list);
  DisposeSelectionList(cfg.no_sort_bbs_list);
  DisposeSelectionList(cfg.no_sort_list_list);
  DisposeSelectionList(cfg.no_format_list);
  DisposeSelectionList(cfg.no_process_list);
  DisposeSelectionList(cfg.remove_offline_list);
  DisposeSelectionList(cfg.auto_add_files_list);
  DisposeSelectionList(cfg.free_download_list);
  DisposeSelectionList(cfg.fname_len_list);
  DisposeUserLevelList(cfg.user_level_list);
  for (auto dispose : Disposers()) dispose();
}
