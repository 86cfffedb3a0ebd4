#include "filebase/run_end.h"

#include <cstdio>

#include "config/config_output.h"
#include "config/list_defs.h"
#include "console/console_windows.h"
#include "console/keyboard.h"
#include "console/message_box.h"
#include "console/run_display.h"
#include "console/status_windows.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_output_common.h"
#include "filebase/dupe_check.h"
#include "filebase/files_bbs_rewrite.h"
#include "filebase/index_lists.h"
#include "filebase/list_archive.h"
#include "filebase/list_output_files.h"
#include "filebase/ok_file_output.h"
#include "filebase/output_list_writer.h"
#include "filebase/run_context.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/error_text.h"
#include "foundation/file_base_state.h"
#include "foundation/list_records.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/text_numbers.h"
#include "interchange/packet_writer.h"
#include "platform/commit_queue.h"
#include "platform/terminal.h"

namespace {

constexpr char kBytesPicture[] = "###.###.###";
constexpr std::size_t kKBytesWidth = 10;
constexpr int kStatisticsNumberWidth = 7;
constexpr int kClosingBoxMs = 1000;
constexpr int kPauseBeforeCommandsMs = 100;

// Seconds since the start of the run (the moment RunStartTime was taken), never negative.
int64_t SecondsSinceStart(const Settings& cfg) {
  int64_t elapsed = ElapsedClockSeconds() - cfg.run_start_clock;
  return elapsed < 0 ? 0 : elapsed;
}

// The first number of a statistics line: 7 wide, padded behind, no group separators.
std::string Count(uint32_t value) {
  return FormatLongInt(static_cast<int32_t>(value), kStatisticsNumberWidth, kFormatLeft);
}

std::string Bytes(double value) { return FormatRealPicture(value, kBytesPicture); }

// Shows the run time and rate in the left status window, the files and kilobytes written
// to the FILES.BBS files in the right one; the window that was current before stays current.
void ShowRunInStatusWindows(const FileBaseRunState& run, const std::string& runtime,
                            const std::string& rate) {
  const int previous = CurrentWindowNumber();
  const int left = StatusSlots()[0].window_number;
  if (left >= 0) {
    SelectWindow(left);
    ClearWindow();
    WriteAt(1, 1, "~Runtime:~ " + runtime + "\x12~Files/sec:~ " + rate);
  }
  const int right = StatusSlots()[1].window_number;
  if (right >= 0) {
    SelectWindow(right);
    WriteAt(1, 0, "\x03\x7F" + std::string(30, '\xCD') + "\x7F");
    ClearWindow();
    std::string kbytes = Bytes(run.kbytes_written);
    if (kbytes.size() < kKBytesWidth) kbytes.insert(0, kKBytesWidth - kbytes.size(), ' ');
    WriteAt(1, 1, "~Files:~ " + std::to_string(run.files_written) + "\x12~KBytes:~ " + kbytes + " ");
  }
  if (previous >= 0) SelectWindow(previous);
}

// Releases the duplicate work file (erased only when this run created it), the description
// buffers and the configuration: what the lists own (their records stay) and the OK files
// first, then the lists of the settings `cfg`, what the run kept of its lists' files and the
// records the run's units built.
void ReleaseRunData(Settings& cfg, ConfigOutput& config_output, FileBaseRunState& run,
                    ListFilesState& list_files, DupeCheckState& dupes) {
  if (cfg.dupe_check_mode > 0) AccessDupeFile(dupes, config_output.dupe_work_file, 3);
  std::vector<char>().swap(run.desc_block);
  std::vector<char>().swap(run.desc_work);
  DisposeListOwnedData(config_output.lists);
  DisposeOkFileList(config_output.ok_files);
  DisposeConfiguration(cfg);
  ReleaseListFiles(list_files);
  DisposeDupeGroups(dupes);
  Display().ShowFreeMemory();
}

// Archives the first list of every used index slot, then every list of the chain. The list
// records outlive the configuration's disposal.
void ArchiveLists(RunContext& run) {
  ListDefState& defs = run.config_output.lists;
  if (!defs.archive_lists_used) return;
  LogLine('&', "Starting archiving all filelists");
  bool archived = false;
  const int slots = UsedIndexSlots(defs);
  for (int k = 0; k < slots && k < kMaxIndexLists; ++k) {
    auto& lists = defs.index_slots[static_cast<std::size_t>(k)].lists;
    if (!lists.empty())
      archived |= ArchiveFinishedList(*lists.front(), run.settings, run.calls.run_list_archiver,
                                      run.idle);
  }
  for (const auto& list : defs.list_def_list)
    archived |= ArchiveFinishedList(*list, run.settings, run.calls.run_list_archiver, run.idle);
  if (archived) Display().WriteMain("\r\n");
}

// Runs the EXECUTE commands in configuration order.
void RunExecuteCommands(const Settings& cfg, const ProgramCalls& calls, IdleTime& idle) {
  if (cfg.execute_list.empty()) return;
  if (cfg.execute_used) LogLine('&', "Starting executing external programs");
  DisplayPause(kPauseBeforeCommandsMs);
  Display().WriteMain("\r\n");
  for (const StringItemRec& item : cfg.execute_list)
    if (calls.run_execute_command != nullptr) calls.run_execute_command(cfg, item.text, idle);
}

// Creates an empty notify file for the mailer when a packet was written in this run; a file
// that is there already is left as it is.
void CreateNewMailNotifyFile(const Settings& cfg, const PacketUnitState& packets) {
  const std::string& name = cfg.new_mail_notify_file;
  if (name.empty() || !packets.packet_written || FileExists(name)) return;
  DosFile file;
  if (OpenOrCreateForAppend(file, name, kModeReadWrite) < 0 || CloseFileChecked(file) < 0) {
    LogLine('!', "Can't create newmailnotify (" + name + ")");
    return;
  }
  LogLine('&', "Newmailnotify (" + name + ") created");
}

// Logs the '$' lines, each only when it has something to say (the first always).
void LogStatistics(const RunContext& ctx) {
  const FileBaseRunState& run = ctx.state;
  const RewriteRunTotals& rewrite = ctx.rewrite_totals;
  const AreaListTotals& read = ctx.read_totals;
  LogLine('$', "Total areas:  " + Count(run.areas_processed) + "Total files:  " +
                   std::to_string(read.files_counted));
  if (rewrite.files_moved > 0)
    LogLine('$', "Files moved:  " + Count(rewrite.files_moved) + "Bytes moved:  " +
                     Bytes(static_cast<double>(rewrite.bytes_moved)));
  if (rewrite.files_erased > 0)
    LogLine('$', "Files erased: " + Count(rewrite.files_erased) + "Bytes Erased:  " +
                     Bytes(static_cast<double>(rewrite.bytes_erased)));
  if (read.orphans_added > 0)
    LogLine('$', "Files added:  " + Count(read.orphans_added) + "Bytes added:  " +
                     Bytes(read.orphan_bytes));
  if (run.dupes_found > 0)
    LogLine('$', "No of Dupes:  " + Count(run.dupes_found) + "No of Bytes:  " +
                     Bytes(run.dupe_bytes));
}

}  // namespace

std::string FilesPerSecondText(uint32_t files, int64_t seconds) {
  const double rate =
      seconds > 0 ? static_cast<double>(files) / static_cast<double>(seconds) : files;
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", rate);
  return text;
}

void FinishRun(RunContext& run, Settings& settings) {
  const Settings& cfg = run.settings;

  // The FILES.BBS replacements still being flushed are put in place; one that cannot be ends
  // the run here.
  SettleFilesBbsCommits(true);
  // 1-4: the index lists, the lists of the chain and the OK files closed.
  Display().WriteMain("\r\n");
  const uint32_t open_count = CountOpenLists(run.config_output.lists);
  Display().StartProgress(HighlightedLabel("FIN "), "", StatusWindow::kLeft);
  uint32_t closed = 0;
  CloseOutputLists(closed, open_count, run);
  CloseOkFiles(run.config_output.ok_files);

  // 5-6: the run time without the idle waits, and the files read per second of it.
  const uint32_t files_read = run.read_totals.files_counted;
  int64_t runtime = SecondsSinceStart(cfg) - static_cast<int64_t>(run.idle.seconds);
  if (runtime < 0) runtime = 0;
  const std::string runtime_text = FormatSeconds(runtime);
  const std::string rate = FilesPerSecondText(files_read, runtime);
  ShowRunInStatusWindows(run.state, runtime_text, rate);

  // 7: every file of the run is in place (a failure to put one there is known before the run
  // decides what follows) and closed; the configuration goes.
  CompleteAllCommits();
  ReleaseRunData(settings, run.config_output, run.state, run.list_files, run.dupes);

  // 8: archiving and the external programs, neither in debug mode nor after output that could
  // not be written (an archive would take, and a DELETE remove, the old list kept in its place).
  const bool write_failed = OutputWriteFailed();
  if (write_failed)
    LogLine('!', "Not all output could be written: no archiving, no external programs");
  if (!cfg.debug_mode && !write_failed) {
    ArchiveLists(run);
    RunExecuteCommands(cfg, run.calls, run.idle);
  }

  // 9: debug mode writes no packet, so it makes no notify file either.
  if (!cfg.debug_mode) CreateNewMailNotifyFile(cfg, run.packets);

  // 10-11: the statistics and the times.
  LogStatistics(run);
  LogLine('*', "Runtime: " + runtime_text + "    Files/sec: " + rate);
  const int64_t active = SecondsSinceStart(cfg);
  const int64_t extrn = active > runtime ? active - runtime : 0;
  LogLine('*', "Active " + FormatSeconds(active) + ", Extrn " + FormatSeconds(extrn) + ", Idle " +
                   FormatSeconds(static_cast<int64_t>(run.idle.seconds)));

  if (write_failed) HaltRun(ExitCode::kDiskWrite);

  // 12: the closing box, only where a person can see it.
  if (!TerminalHeadless())
    ShowMessageBox(3, "", "\x03 Session successful completed ", nullptr, kClosingBoxMs);
}
