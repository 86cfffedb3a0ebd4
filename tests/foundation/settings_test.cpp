/*
 * Checks the values that InitServicesUnit gives a Settings record and what DisposeConfiguration
 * takes away again. The defaults are compared as text through one table, with small helpers
 * turning numbers, switches and list sizes into strings so that related settings can be joined
 * into one case. The disposal test fills two lists and registers a callback, then disposes twice
 * to show what is cleared, what stays and how often the callback runs.
 */
#include "foundation/settings.h"

#include <gtest/gtest.h>

#include <functional>


namespace {

std::string Num(int64_t n) { return std::to_string(n); }
// Words instead of digits keep switches apart from numbers when several values are joined into one
// string.
std::string Flag(bool b) { return b ? "on" : "off"; }
template <typename List>
std::string Count(const List& list) {
  return Num(static_cast<int64_t>(list.size()));
}

TEST(SettingsTest, EveryDefault) {
  Settings s;
  // Set beforehand so that the empty LogFileName expected below proves that InitServicesUnit
  // overwrites old values and does not merely leave a new record alone.
  s.log_file_name = "changed";
  InitServicesUnit(s);
  struct Case {
    const char* setting;
    std::function<std::string()> value;
    std::string expected;
  };
  // Each row reads its setting through a function that captures s by reference, so the value is
  // taken when the loop calls it. The start time has no fixed value to compare with; its row only
  // asks that it lies above a lower bound.
  const Case cases[] = {
      {"DayNames", [&] { std::string t; for (auto& d : s.day_names) t += d + ","; return t; },
       "Sunday,Monday,Thuesday,Wednesday,Thursday,Friday,Saturday,"},
      {"MonthNames", [&] { std::string t; for (auto& m : s.month_names) t += m; return t; },
       "JanFebMarAprMayJunJulAugSepOctNovDec"},
      {"LogClasses", [&] { return s.log_classes; }, " +!\xFE@$%&:=*#-"},
      {"MaxSizeDateLen", [&] { return Num(s.max_size_date_len); }, "18"},
      {"MaxMsgSize", [&] { return Num(s.max_msg_size); }, "16384"},
      {"ResetBadFileDate", [&] { return Flag(s.reset_bad_file_date); }, "off"},
      {"ReadDescFromEa", [&] { return Flag(s.read_desc_from_ea); }, "off"},
      {"WriteDescToEa", [&] { return Flag(s.write_desc_to_ea); }, "off"},
      {"WriteDescToEaAlways", [&] { return Flag(s.write_desc_to_ea_always); }, "off"},
      {"CreateFileFromEa", [&] { return Flag(s.create_file_from_ea); }, "off"},
      {"CreationDateFlag", [&] { return Num(s.creation_date_flag); }, "0"},
      {"DlCounterTemplate", [&] { return s.dl_counter_template; }, ""},
      {"LogFileName", [&] { return s.log_file_name; }, ""},
      {"ExternEditor", [&] { return s.extern_editor; }, ""},
      {"MsgNextText", [&] { return s.msg_next_text; }, " > to be continued ..."},
      {"MsgPrevText", [&] { return s.msg_prev_text; }, " > continued from previous page"},
      {"AnnounceIndexPath", [&] { return s.announce_index_path; }, "TBNANNO.IDX"},
      {"AreaFilePath", [&] { return s.area_file_path + s.area_file_dir; }, ""},
      {"lists", [&] {
         // Each empty list adds one 0, giving 26 zeros for 26 lists. An entry in the third list
         // would show as 001 at the front, so the position of a wrong digit names the list. A list
         // added here needs the expected length raised too.
         return Count(s.no_sort_bbs_list) + Count(s.no_sort_list_list) +
                Count(s.no_write_files_bbs_list) + Count(s.sort_between_comment_list) +
                Count(s.no_format_list) + Count(s.move_old_file_list) +
                Count(s.no_process_list) + Count(s.free_download_list) +
                Count(s.fname_len_list) + Count(s.execute_list) + Count(s.semaphore_list) +
                Count(s.define_list) + Count(s.auto_add_files_list) +
                Count(s.remove_offline_list) + Count(s.bbs_header_list) +
                Count(s.html_bbs_header_list) + Count(s.html_bbs_footer_list) +
                Count(s.html_replace_list) + Count(s.http_map_path_list) +
                Count(s.ftp_map_path_list) + Count(s.ftp_index_list) +
                Count(s.ftp_header_list) + Count(s.ftp_footer_list) +
                Count(s.user_level_list) + Count(s.flag_char_list) +
                Count(s.create_long_desc_list);
       }, std::string(26, '0')},
      {"flags", [&] {
         // The expected text follows this order exactly: three switches, a number, two switches, a
         // number, a switch, a number, five switches. A new setting must go into both at the same
         // place.
         return Flag(s.erase_old_html_bbs) + Flag(s.remove_file_path) + Flag(s.debug_mode) +
                Num(s.sort_area_file_mode) + Flag(s.wait_if_error) + Flag(s.add_comment) +
                Num(s.bbs_wildcard_files) + Flag(s.use_file_division) +
                Num(s.dupe_check_mode) + Flag(s.use_bbs_home_dir) +
                Flag(s.main_group_at_front) + Flag(s.write_bbs_type_cd) +
                Flag(s.hdr_in_empty_bbs) + Flag(s.execute_used);
       }, "offoffoff0offoff0off0offoffoffoffoff"},
      {"PktInbound", [&] { return s.pkt_inbound + s.new_mail_notify_file + s.snoop_pipe_name; },
       ""},
      {"StartUnixTime", [&] { return Flag(s.start_unix_time > 1'500'000'000); }, "on"},
      {"NoFilterChars", [&] { return s.no_filter_chars; }, "\x84\x94\x81\xE1\x8E\x99\x9A"},
      {"KtxProcessing", [&] { return Flag(s.ktx_processing); }, "on"},
      {"Ktx texts", [&] {
         return s.ktx_control_dir + s.ktx_delete_dir + s.ktx_error_dir + s.ktx_area_trans_file;
       }, ""},
      {"KtxDescWidth", [&] { return Num(s.ktx_desc_width); }, "48"},
      {"command line", [&] {
         return Flag(s.special_mode) + Flag(s.dupe_check_requested) + Flag(s.import_mode) +
                Flag(s.import_no_desc_only) + s.import_area_mask +
                Flag(s.add_missing_desc_mode) + Flag(s.edit_imported_desc_mode);
       }, "offoffoffoffoffoff"},
      {"NoDescriptionText, OfflineText", [&] { return s.no_description_text + s.offline_text; },
       ""},
  };
  // EXPECT rather than ASSERT, so that one wrong default does not hide the ones after it.
  for (const Case& c : cases) EXPECT_EQ(c.value(), c.expected) << c.setting;
}

// The callback takes no argument, so its count has to live outside the test.
int g_disposals = 0;
void CountDisposal() { ++g_disposals; }

// Registering the same callback twice and disposing twice must still give one call. If only the
// double registration or only the second disposal counted, the result would be 2; if both did, it
// would be 4.
TEST(SettingsTest, DisposalRunsOnce) {
  Settings cfg;
  InitServicesUnit(cfg);
  // The same item goes into both lists, so the different outcome below comes from the list and not
  // from its content.
  SelectionItemRec item;
  item.value = "X";
  cfg.no_process_list.push_back(item);
  cfg.move_old_file_list.push_back(item);
  AddConfigurationDisposer(CountDisposal);
  AddConfigurationDisposer(CountDisposal);
  DisposeConfiguration(cfg);
  DisposeConfiguration(cfg);
  EXPECT_EQ(g_disposals, 1);
  EXPECT_TRUE(cfg.no_process_list.empty());
  // MOVEOLDFILE stays for the end of the run.
  EXPECT_EQ(cfg.move_old_file_list.size(), 1u);
}

}  // namespace
