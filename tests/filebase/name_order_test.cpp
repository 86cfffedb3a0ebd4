// The name order of an area's entries against a literal model of the ordered insertion: a
// linked list with its cursor, walked from the cursor for every entry.
#include <gtest/gtest.h>

#include <list>
#include <random>

#include "filebase/area_test_util.h"
#include "foundation/selection_matching.h"
#include "support/fresh_context.h"

namespace {

struct Model {
  bool sort_between_comments = false;
  std::vector<std::string> names;  // per entry in file order, as the insertion sees them
  std::list<int> kept_at_head;     // kept lines in front of every file, in file order
  std::list<int> nodes;
  std::list<int>::iterator cursor;

  // A kept line in front of every file (an empty name, without sorting between comments) is
  // no part of the insertion: it stands at the head, and the rest is ordered as without it.
  void Insert(int id, bool comment, bool kept) {
    const std::string name = names[id];
    if (kept && name.empty() && !sort_between_comments) {
      kept_at_head.push_back(id);
      return;
    }
    if (nodes.empty()) {
      nodes.push_back(id);
      cursor = nodes.begin();
      return;
    }
    if (comment && sort_between_comments) {
      nodes.push_back(id);
      cursor = std::prev(nodes.end());
      return;
    }
    if (CompareFileNames(name, names[*cursor]) < 0) {
      cursor = nodes.insert(cursor, id);
      return;
    }
    auto place = cursor;
    while (place != nodes.end() && !(CompareFileNames(names[*place], name) > 0)) ++place;
    if (!sort_between_comments && names[nodes.front()].empty()) {
      names[nodes.front()] = name;
      nodes.splice(place, nodes, nodes.begin());
      cursor = nodes.begin();
    }
    nodes.insert(place, id);
  }
};

TEST(NameOrder, MatchesTheLiteralInsertion) {
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    TestArea area;
    const bool sbc = round % 2 == 1;
    if (sbc) {
      SelectionItemRec all;
      all.type = kSelectArea;
      all.value = "*";
      TestSettings().sort_between_comment_list = {all};
    }
    Model model;
    model.sort_between_comments = sbc;
    std::vector<bool> is_comment, is_kept;
    std::string list, last_file;
    bool in_comment = false;
    const int lines = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      if (random() % 3 == 0) {
        // Ends the comment run before it: a name longer than 8.3, no entry, kept as it stands
        // in a record of its own that sorts as a comment run does once a file stands above it.
        if (in_comment) {
          list += "TOOLONGNAME.ZIP\r\n";
          model.names.push_back(sbc ? "" : last_file);
          is_comment.push_back(true);
          is_kept.push_back(true);
        }
        list += "-- note\r\n";
        model.names.push_back(sbc ? "" : last_file);
        is_comment.push_back(true);
        is_kept.push_back(false);
        in_comment = true;
      } else {
        const std::string name = std::string(1, static_cast<char>('A' + random() % 5)) +
                                 (random() % 2 ? ".ZIP" : "");
        list += name + " d\r\n";
        model.names.push_back(name);
        is_comment.push_back(false);
        is_kept.push_back(false);
        last_file = name;
        in_comment = false;
      }
    }
    for (std::size_t id = 0; id < model.names.size(); ++id)
      model.Insert(static_cast<int>(id), is_comment[id], is_kept[id]);

    area.List(list);
    area.Read();
    const auto& entries = area.lists().entries;
    ASSERT_EQ(entries.size(), model.names.size()) << list;
    std::vector<int> got;
    for (const FileEntryRec* e : area.lists().name_order) {
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].get() == e) got.push_back(static_cast<int>(i));
    }
    std::vector<int> want(model.kept_at_head.begin(), model.kept_at_head.end());
    want.insert(want.end(), model.nodes.begin(), model.nodes.end());
    EXPECT_EQ(got, want) << list;
    for (std::size_t i = 0; i < entries.size(); ++i)
      EXPECT_EQ(entries[i]->file_name, model.names[i]) << list;
  }
}

}  // namespace
