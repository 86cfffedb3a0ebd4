/*
 * Checks how a list of selection items decides whether an area is left out of processing. Each
 * case builds its own area state with one division holding one area, refills the no-process list
 * and compares the answer for that pair with the expected flag. The list lives in the shared test
 * settings, so it is emptied before the case's items go in.
 */
#include "filebase/no_process_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/area_records.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "template/template_context.h"

namespace {

struct Item {
  bool negated;
  uint8_t type;
  const char* value;
};

TEST(IsNoProcessAreaTest, EvaluatesNoProcessForTheCurrentArea) {
  struct Case {
    std::vector<Item> items;
    const char* division;  // "" for the default division
    const char* area;
    bool excluded;
  };
  // The NOT cases work as a pair: "*" takes in both areas, the negated ONE after it gives false
  // for ONE, and TWO stays excluded.
  const Case cases[] = {
      {{}, "", "ONE", false},
      {{{false, kSelectArea, "ONE"}}, "", "ONE", true},
      {{{false, kSelectArea, "ONE"}}, "", "TWO", false},
      {{{false, kSelectArea, "*"}, {true, kSelectArea, "ONE"}}, "", "ONE", false},
      {{{false, kSelectArea, "*"}, {true, kSelectArea, "ONE"}}, "", "TWO", true},
      {{{false, kSelectArea, "GAMES.ONE"}}, "GAMES", "ONE", true},
      {{{false, kSelectGroup, "GAMES"}}, "GAMES", "ONE", true},
      {{{false, kSelectGroup, "TOOLS"}}, "GAMES", "ONE", false},
      // A FILE item never selects an area.
      {{{false, kSelectFile, "*.*"}}, "", "ONE", false},
  };
  for (const Case& c : cases) {
    AreaFileState areas;
    DivisionRec* division = NewDivisionRec(areas);
    division->tag = c.division;
    AreaRec* area = NewAreaRec(areas);
    area->tag = c.area;
    // An empty tag makes this the default division; otherwise it hangs in the division list.
    division->areas = area;
    if (*c.division == '\0')
      areas.default_division = division;
    else
      areas.division_list = division;
    TestSettings().no_process_list.clear();
    for (const Item& i : c.items) {
      SelectionItemRec item;
      item.type = i.type;
      item.value = i.value;
      item.flags = i.negated ? kSelectionNot : 0;
      TestSettings().no_process_list.push_back(item);
    }
    EXPECT_EQ(IsNoProcessArea(TestSettings(), {area, division}), c.excluded)
        << c.division << "." << c.area << " with " << c.items.size() << " items";
  }
}

}  // namespace
