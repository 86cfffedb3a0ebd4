// A list read, written back through the entry writer, and read again.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "filebase/area_test_util.h"
#include "support/fresh_context.h"
#include "template/entry_writer.h"
#include "template/template_file.h"
#include "template/template_context_util.h"
#include "template/template_variables.h"

namespace {

// Writes the area's entries (read into `list`) in name order as the FILES.BBS rewrite does, into
// `path`.
void WriteBack(const AreaListState& list, const AreaContext& where,
               const std::filesystem::path& path, const TemplateRec* templ) {
  DosFile out;
  ASSERT_EQ(DeleteAndCreateFile(out, path.string(), kModeReadWrite), 0);
  // The indent comes from the whole list, so it is worked out once, before the first entry is
  // written.
  const int min_indent = BbsMinIndent(list);
  for (FileEntryRec* entry : list.name_order) {
    std::string text = TestArea::TextOf(*entry);
    // Comment entries bypass the template and go out through the raw writer; only file entries are
    // formatted.
    if (entry->is_comment) {
      WriteRawEntry(out, *entry, text, false);
      continue;
    }
    if (!entry->owns_line) continue;
    TemplateContext ctx = TestTemplateContext(where);
    ctx.entry = entry;
    WriteFileEntry(out, text, templ, min_indent, list.desc_column, true, ctx);
  }
  // Closed here because the caller reads the file back by its path.
  CloseFileChecked(out);
}

// One line per entry in name order, such as "F BETA.ZIP:100", so equal summaries mean the same
// order, kinds, names and sizes. Descriptions are not covered.
std::string Summary(const AreaListState& list) {
  std::string out;
  for (FileEntryRec* e : list.name_order)
    out += (e->is_comment ? "C " : "F ") + e->file_name + ":" + std::to_string(e->size) + "\n";
  return out;
}

// A multiset ignores line breaks and spacing but still counts repeated words. A lone "+" is
// dropped, so text wrapped over a different number of lines compares equal.
std::multiset<std::string> Words(const std::string& text) {
  std::multiset<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;)
    if (w != "+") words.insert(w);
  return words;
}

TEST(RoundTrip, WrittenBackAndReadAgainGivesTheSameEntries) {
  TestArea area;
  InstallTemplateVariables();
  TestSettings().dl_counter_template = "[00]";
  SelectionItemRec free;
  free.type = kSelectFile;
  free.value = "EPSILON.ZIP";
  free.flags = 3;  // BOTH
  TestSettings().free_download_list = {free};
  // The FILES.BBS entry line: name column, free-download flags, counter, description.
  const auto templ =
      CompileTemplate("@FORMAT(@FILENAME @FREEDWNLD@DLCOUNTER@FILEDESC(31,79,0,,))", true, "B.TPL");
  for (const char* name : {"ALPHA.ZIP", "BETA.ZIP", "GAMMA.ZIP", "DELTA.ZIP", "EPSILON.ZIP"})
    area.File(name, 100);
  const std::string original = ReadFileBytes(std::string(TABULON_FIXTURES) + "/filebase/ROUNDTRIP.BBS");
  area.List(original);
  area.Read();
  const std::string first_summary = Summary(area.lists());
  EXPECT_EQ(first_summary,
            "C ALPHA.ZIP:0\nF ALPHA.ZIP:100\nF BETA.ZIP:100\nC BETA.ZIP:0\nF DELTA.ZIP:100\nF EPSILON.ZIP:100\n"
            "F GAMMA.ZIP:100\n");

  WriteBack(area.lists(), area.where(), area.dl() / "FILES.B1", templ.get());
  const std::string once = ReadFileBytes(area.dl() / "FILES.B1");
  // Nothing of the descriptions is lost; entries without a counter get the counter template.
  std::multiset<std::string> after = Words(once);
  EXPECT_EQ(after.count("[00]"), 3u);
  // Erasing by key removes all three copies at once.
  after.erase("[00]");
  // Comparison starts three bytes past the last \x05, since only entries are written back. The
  // fixture must hold that byte: without it, npos + 3 wraps round to 2.
  EXPECT_EQ(after, Words(original.substr(original.rfind('\x05') + 3)));

  area.List(once);
  area.Read();
  EXPECT_EQ(Summary(area.lists()), first_summary);
  WriteBack(area.lists(), area.where(), area.dl() / "FILES.B2", templ.get());
  // Here the bytes must match, not just the words: the first pass may lay lines out anew, but a
  // second pass over its own output must change nothing.
  EXPECT_EQ(ReadFileBytes(area.dl() / "FILES.B2"), once);
}

}  // namespace
