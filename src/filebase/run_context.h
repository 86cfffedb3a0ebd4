// The context of the main run, which the run owns and hands down to the writers of the file
// base (the FILES.BBS rewrite, the output lists, the per-area outputs): the settings, read-only
// once the configuration is read; the area and division at work; the run's state (its clock,
// counters, the walk, the area's paths and FILES.BBS totals); the part numbers the lists show;
// the program's routines it calls; the counts for the end of the run; and what
// the run changes as it goes in place of the settings (the name width of an area's lists, the
// announce index path). Each writer makes from it the template context of the output it writes
// and sets in that the entry it lays out.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "console/text_editor.h"
#include "filebase/announce_check.h"
#include "filebase/area_output_common.h"
#include "filebase/dupe_check.h"
#include "filebase/files_bbs_rewrite.h"
#include "filebase/index_lists.h"
#include "filebase/list_output_files.h"
#include "filebase/area_list_state.h"
#include "foundation/file_base_state.h"
#include "foundation/settings.h"
#include "foundation/idle_time.h"
#include "interchange/packet_writer.h"
#include "template/banner_font.h"
#include "template/template_context.h"

struct AreaFileState;
struct ConfigOutput;
struct ListRec;

// Gives the file (directory with a trailing '\', name as spelled on disk) of the area of
// `where` a new entry text at the end of the description store (ImportDescription in
// diz_import.h is the program's), its continuation lines indented to the area's FILEDESC column
// `desc_column`; `length` receives the bytes written. True when a text was written. A
// description editor it opens edits in the run's `editor_mode`; a child program it runs waits
// for the semaphores first, counted in the run's `idle`.
using DescriptionImport = bool (*)(const Settings& settings, const AreaContext& where,
                                   uint16_t desc_column,
                                   const std::string& directory, const std::string& name,
                                   const std::string& prefix, const std::string& old_text,
                                   uint32_t& length, bool always, EditorMode& editor_mode,
                                   IdleTime& idle);

// What the main run calls in the program above the file base, given with the run
// (ProcessFileBase); each gets the run's settings. Each one left empty: what its comment says
// happens instead. Those that run a child program wait for the semaphores first, counted in the
// run's `idle`.
struct ProgramCalls {
  // Sends a list closed in its place as FTN messages to its CREATEPKT destinations: the
  // program's packet writer, with the run's packets (their names, serials and whether one was
  // written). None: no list goes out as one.
  void (*send_list_packet)(const Settings& settings, PacketUnitState& packets,
                           ListRec& list) = nullptr;
  // The description import of -I, -R and the orphans. None: nothing is imported; an orphan
  // gets its bare name and CR LF when the file is there with a size above 0.
  DescriptionImport import_description = nullptr;
  // Runs one EXECUTE command (shown on the console, an empty title) and waits for it. None: no
  // command runs.
  void (*run_execute_command)(const Settings& settings, const std::string& command,
                              IdleTime& idle) = nullptr;
  // Runs a list archiver's ADD command with `archive` for %A and the file on disk `file` for
  // %F, output to the null device; the child's exit code, or -1 when it did not run or end
  // normally. None: nothing runs (-1), so nothing is ever deleted.
  int (*run_list_archiver)(const Settings& settings, const std::string& add_command,
                           const std::string& archive, const std::string& file,
                           IdleTime& idle) = nullptr;
  // The RESDATE command of the archiver of the file (empty when it has none or the file is no
  // archive of a known archiver); the file's stamp goes into `stamp`. None: no archiver, the
  // stamp of the file.
  std::string (*archiver_date_command)(const Settings& settings, const std::string& path,
                                       uint32_t& stamp) = nullptr;
  // Runs an archiver's command with a title; when `archive` is not empty, the first %A of the
  // command stands for it (one whole argument, never part of the command's text). The child's
  // result, 0 for success. None: nothing runs (-1).
  int (*run_archive_command)(const Settings& settings, const std::string& command,
                             const std::string& title, const std::string& archive,
                             IdleTime& idle) = nullptr;
};

// Run-wide counts the area list reader keeps for the statistics at the end of the run.
struct AreaListTotals {
  uint32_t files_counted = 0;  // file entries taken in, a dropped duplicate included
  uint32_t orphans_added = 0;  // orphan files added
  double orphan_bytes = 0;     // their bytes
};

// What the run's rewrites moved and erased (the end-of-run statistics report them).
struct RewriteRunTotals {
  uint32_t files_moved = 0;
  uint64_t bytes_moved = 0;
  uint32_t files_erased = 0;
  uint64_t bytes_erased = 0;
};

struct RunContext {
  RunContext(const Settings& run_settings, ConfigOutput& run_config_output,
             const AreaFileState& area_file)
      : settings(run_settings),
        config_output(run_config_output),
        areas(area_file),
        defines(run_settings.define_list) {}

  const Settings& settings;
  // What the configuration built beside the settings: the lists the run writes, its OK files
  // and the duplicate work file.
  ConfigOutput& config_output;
  // The division and area records the area file's reader built: the walk goes over them, and
  // the duplicate records and the file base's directories refer to them.
  const AreaFileState& areas;
  AreaContext where;        // the area and division at work
  // The lists of the area at work (its entries, its directory list) and what its reader found;
  // the reader fills them, the area's writers take them.
  AreaListState area_lists;
  FileBaseRunState state;  // the run's clock, counters, walk, the area at work and its totals
  uint16_t today_weekday = 0;
  // The part numbers CURNUMBER shows: a list writer sets them for the list it writes, and they
  // stay as it left them until the next one does.
  int32_t list_part_primary = -1;
  int32_t list_part_secondary = 0;
  // The width of the name column: the area's FNAMELEN width while its lists are written.
  uint16_t file_name_width = kDefaultFileNameWidth;
  // The announce index the ANNOUNCE lists check against; emptied (announce off) when it is
  // missing as the run starts.
  std::string announce_index_path;
  // That index as the run's first ANNOUNCE list read it, kept for the run's later checks.
  AnnounceIndexCache announce_index;
  // Which directories belong to the file base, as the run's ftp indexes asked.
  FileBaseDirectories file_base_dirs;
  // The pages of the INDEX lists' slots, found by name as the division blocks write them.
  IndexPages index_pages;
  // The files of the lists the run writes: their replacements, failures and the parts of the
  // DYNAMIC lists. A run that ends while it works removes the temporary files still open as
  // it goes; the exit step puts in place what the commit queue holds.
  ListFilesState list_files;
  // The area's entries in FILES.BBS order with their count, as its totals pass left them for
  // its FILES.BBS-type outputs.
  BbsTotalsPass bbs_pass;
  // The entries of the area at work whose move a stopped run made (FindInterruptedMoves).
  std::unordered_set<const FileEntryRec*> interrupted_moves;
  // The duplicate check of -D: its work file's buffer, the stored records' index and the
  // groups the DUPE list is written from.
  DupeCheckState dupes;
  // The program's routines the run calls above the file base.
  ProgramCalls calls;
  // The run's packets: the packet writer's names, MSGID serials and clock, and whether a packet
  // was written (the new-mail notify file follows it).
  PacketUnitState packets;
  // The description editor's mode: what Ins chose in one edit holds for the run's next ones.
  EditorMode editor_mode;
  // The run's semaphore waits: what the program waited before the main run, and each wait of
  // the run (before an area, an output, a child program); its end takes them off the run time.
  // The outputs that take the run read-only wait too.
  mutable IdleTime idle;
  // The banner FONTSTR is printing: it goes on from one output of the run to the next. The
  // outputs take the run read-only; their template contexts point at it.
  mutable BannerState banner;
  // The run's defines: those of the settings (DEFINE, OS, VERSION and the names FILEPREV,
  // FILENEXT and IDX* the start-up put in, in their order) as the run starts, then set by the
  // writers (FILEPREV, FILENEXT, IDX*) and the templates' VAR as the run goes. The outputs take
  // the run read-only; their template contexts point at them.
  mutable DefineList defines;
  // The counts of the run that its end reports.
  AreaListTotals read_totals;
  RewriteRunTotals rewrite_totals;
};

// The template context of an output of the run: the run's place, totals, clock, part numbers
// and the lists' statistics records, with the output's kind from `output`.
TemplateContext OutputTemplateContext(const RunContext& run, const OutputContext& output);
// The template context of a list: HTML as the list is written, the list itself.
TemplateContext ListTemplateContext(const RunContext& run, const ListRec& list);
// The template context of a FILES.BBS-type output of the area (the rewrite, the empty-area
// list): neither HTML nor a list.
TemplateContext BbsTemplateContext(const RunContext& run);
