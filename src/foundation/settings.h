// The settings of a run, in one place: a plain record owned by the program's main routine and
// passed by reference to what reads it.
//
// Every setting starts with its default here; InitServicesUnit gives the run-dependent ones
// theirs. The configuration reader fills them from TABULON.CFG and the command line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/program_place.h"
#include "foundation/setting_records.h"

struct Settings {
  // Texts of dates and the log.
  std::array<std::string, 7> day_names = {"Sunday",   "Monday", "Thuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  std::array<std::string, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string log_classes = std::string(" +!\xFE@$%&:=*#-");  // LogClasses
  std::string log_file_name;                                   // LogFileName
  std::string snoop_pipe_name;                                 // SnoopPipeName

  // Run modes.
  bool debug_mode = false;          // DebugMode (DEBUGMODE, -T)
  bool wait_if_error = false;       // WaitIfError (WAITIFERROR, -W)
  uint8_t sort_area_file_mode = 0;  // SortAreaFileMode (SORTAREAFILE): 0 NONE, 1 AREA, 2 GROUP, 3 BOTH
  bool main_group_at_front = false; // MainGroupAtFront (MAINGROUPATFRONT)
  bool use_file_division = false;   // UseFileDivision (USEFILEDIVISION)

  uint16_t creation_date_flag = 0;  // CreationDateFlag (USEFCREATIONDATE): 0 or 8000h

  int64_t start_unix_time = 0;      // StartUnixTime
  ProgramPlace program_place;       // HomeDir: the program's directory, set by the start-up

  // ---- Configuration settings and lists (keywords of TABULON.CFG, command line, start-up).
  uint16_t max_size_date_len = 18;        // MaxSizeDateLen (MAXSIZEDATELEN)
  int32_t max_msg_size = 16384;           // MaxMsgSize (MAXMSGSIZE, in bytes)
  bool reset_bad_file_date = false;       // ResetBadFileDate (RESETBADFILEDATE)
  bool read_desc_from_ea = false;         // ReadDescFromEa (READDESCFROMEA)
  bool write_desc_to_ea = false;          // WriteDescToEa (WRITEDESCTOEA)
  bool write_desc_to_ea_always = false;   // WriteDescToEaAlways (WRITEDESCTOEA ALLWAY)
  bool create_file_from_ea = false;       // CreateFileFromEa (CREATEFILEFROMEA)

  std::string dl_counter_template;        // DlCounterTemplate (DLCOUNTER, at most 10)
  std::string extern_editor;              // ExternEditor (EXTERNEDITOR)
  std::string msg_next_text = " > to be continued ...";          // MsgNextText (MSGNEXT)
  std::string msg_prev_text = " > continued from previous page"; // MsgPrevText (MSGPREV)
  std::string announce_index_path = "TBNANNO.IDX";               // AnnounceIndexPath
  std::string area_file_path;             // AreaFilePath (MAXAREAFILE), case kept
  std::string area_file_dir;              // AreaFileDir: its directory, no trailing '\'
  std::string pkt_inbound;                // PktInbound (PKTINBOUND)
  std::string new_mail_notify_file;       // NewMailNotifyFile (NEWMAILNOTIFY)
  std::string no_description_text;       // NoDescriptionText (NODESCRIPTION)
  std::string offline_text;               // OfflineText (OFFLINE)
  std::string no_filter_chars = std::string("\x84\x94\x81\xE1\x8E\x99\x9A");  // NoFilterChars

  bool erase_old_html_bbs = false;        // EraseOldHtmlBbs (ERASEOLDHTMLBBS)
  bool remove_file_path = false;          // RemoveFilePath (REMOVEFILEPATH)
  bool add_comment = false;               // AddComment (ADDCOMMENT)
  uint8_t bbs_wildcard_files = 0;         // BbsWildcardFiles (BBSWILDCARDFILES): 0 ALL, 1 NEW
  uint8_t dupe_check_mode = 0;            // DupeCheckMode (DUPECHECK): 2 NAME, 3 NAME.EXT, 1 off
  bool use_bbs_home_dir = false;          // UseBbsHomeDir (USEMAXHOMEDIR)
  bool write_bbs_type_cd = false;         // WriteBbsTypeCd (WRITEBBSTYPECD)
  bool hdr_in_empty_bbs = false;          // HdrInEmptyBbs (HDRINEMPTYBBS)
  bool execute_used = false;              // ExecuteUsed (EXECUTE)

  bool ktx_processing = true;             // KtxProcessing (off with -G or no KTXCONTROLDIR)
  std::string ktx_control_dir;            // KtxControlDir (KTXCONTROLDIR)
  std::string ktx_delete_dir;             // KtxDeleteDir (KTXDELETEDIR)
  std::string ktx_error_dir;              // KtxErrorDir (KTXERRORDIR)
  std::string ktx_area_trans_file;        // KtxAreaTransFile (KTXAREATRANS)
  int32_t ktx_desc_width = 48;            // KtxDescWidth (KTXDESCWIDTH, 16-bit)

  // Command-line modes.
  bool special_mode = false;              // SpecialMode (-S)
  bool dupe_check_requested = false;      // DupeCheckRequested (-D)
  bool import_mode = false;               // ImportMode (-I, -R)
  bool import_no_desc_only = false;       // ImportNoDescOnly (-R)
  std::string import_area_mask;           // ImportAreaMask (at most 50)
  bool add_missing_desc_mode = false;     // AddMissingDescMode (-M)
  bool edit_imported_desc_mode = false;   // EditImportedDescMode (-E)

  // Lists of the configuration.
  SelectionList auto_add_files_list;      // AutoAddFilesList (AUTOADDFILES)
  SelectionList create_long_desc_list;    // CreateLongDescList (CREATELONGDESC)
  SelectionList move_old_file_list;       // MoveOldFileList (MOVEOLDFILE)
  SelectionList no_process_list;          // NoProcessList (NOPROCESS)
  SelectionList free_download_list;       // FreeDownloadList (FREEDOWNLOAD)
  SelectionList fname_len_list;           // FNameLenList (FNAMELEN)
  SelectionList no_sort_bbs_list;         // NoSortBbsList (NOSORT)
  SelectionList no_sort_list_list;        // NoSortListList (NOSORT)
  SelectionList no_format_list;           // NoFormatList (NOFORMAT)
  SelectionList no_write_files_bbs_list;  // NoWriteFilesBbsList (NOWRITEFILEBBS)
  SelectionList sort_between_comment_list;  // SortBetweenCommentList (SORTBETWEENCOMMENT)
  SelectionList remove_offline_list;      // RemoveOfflineList (REMOVEOFFLINE)
  SelectionList ftp_index_list;           // FtpIndexList (FTPINDEXLIST)
  SelectionList bbs_header_list;          // BbsHeaderList (BBSHEADER), with templates
  SelectionList ftp_header_list;          // FtpHeaderList (FTPHEADER), with templates
  SelectionList ftp_footer_list;          // FtpFooterList (FTPFOOTER), with templates
  SelectionList html_bbs_header_list;     // HtmlBbsHeaderList (HTMLBBSHEADER), with templates
  SelectionList html_bbs_footer_list;     // HtmlBbsFooterList (HTMLBBSFOOTER), with templates
  UserLevelList user_level_list;          // UserLevelList (USERLEVEL)
  StringList execute_list;                // ExecuteList (EXECUTE)
  SemaphoreList semaphore_list;           // SemaphoreList (SEMAPHORE)
  DefineList define_list;                 // DefineList (DEFINE and the predefined variables)
  StringPairList html_replace_list;       // HtmlReplaceList (HTMLREPLACE)
  StringPairList http_map_path_list;      // HttpMapPathList (HTTPMAPPATH)
  StringPairList ftp_map_path_list;       // FtpMapPathList (FTPMAPPATH)
  FlagCharList flag_char_list;            // FlagCharList (FLAGCHAR)
  ArchiverList archiver_list;             // ArchiverList (ARCHIVER blocks)
  std::vector<FontRec> banner_fonts;      // the banner fonts (LOADFONT), in load order

  // Start-up values.
  uint32_t platform_bits = 0;             // PlatformBits
  uint16_t os_version_word = 0;           // OsVersionWord (kernel major high, minor low byte)
  uint16_t run_start_time = 0;            // RunStartTime: seconds of the day at start
  int64_t run_start_clock = 0;            // ElapsedClockSeconds() when RunStartTime was taken
  std::string config_file_path;           // ConfigFilePath
  std::string begin_line;                 // BeginLine
};

// Gives every setting of `cfg` its default and the run-dependent ones theirs; runs once at
// program start.
void InitServicesUnit(Settings& cfg);
// Frees what the configuration built (the area file's records go with their AreaFileState);
// only the first call does anything. Afterwards the list-owned records must not be used; the
// settings, archivers, EXECUTE commands, semaphores, defines, flag characters, fonts, the HTML
// and ftp header and mapping lists, MOVEOLDFILE, NOWRITEFILEBBS, SORTBETWEENCOMMENT and the
// list records themselves stay.
void DisposeConfiguration(Settings& cfg);
// Units whose records the disposal frees (lists, OK files, duplicate groups) register their
// freeing routine once; DisposeConfiguration calls them in registration order.
void AddConfigurationDisposer(void (*dispose)());

// Disposal of one list.
void DisposeSelectionList(SelectionList& list);
void DisposeUserLevelList(UserLevelList& list);
