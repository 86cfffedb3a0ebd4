/*
 * Finds the one item of a selection list that decides for an area, division and file name, and
 * turns it into the value the caller wants. The other functions here go through
 * DecidingSelectionItem, so they share its order and its treatment of NOT items. They differ in
 * the field they read and in what stands for no item: nullptr, 0, false or an empty text.
 */
#include "template/template_lookups.h"

#include "foundation/area_records.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "template/template_context.h"

const SelectionItemRec* DecidingSelectionItem(const SelectionList& list, const AreaRec* area,
                                              const DivisionRec* division,
                                              std::string_view file_name,
                                              bool skip_list_option) {
  auto counts = [&](std::size_t i) {
    return !(skip_list_option && (list[i].flags & 1) != 0);
  };
  std::size_t plain = 0, negated = 0;
  while (plain < list.size()) {
    // MatchSelectionItem can move the index it is given, so the candidate's own place is kept for
    // the result.
    const std::size_t candidate = plain;
    if (!counts(candidate) ||
        !MatchSelectionItem(list, plain, area, division, file_name, IsPlainSelection)) {
      // Steps on by hand when the index has not moved; otherwise the loop would try the same item
      // for ever.
      if (plain == candidate) ++plain;
      continue;
    }
    bool cancelled = false;
    // negated is not reset between candidates, so a NOT item is used up once: with two matching
    // plain items and one matching NOT item, the first plain item is cancelled and the second
    // returned.
    while (!cancelled && negated < list.size()) {
      const std::size_t n = negated;
      if (!counts(n)) {
        ++negated;
        continue;
      }
      cancelled =
          MatchSelectionItem(list, negated, area, division, file_name, IsNegatedSelection);
    }
    if (!cancelled) return &list[candidate];
  }
  return nullptr;
}

const TemplateRec* SelectTemplateForArea(const SelectionList& list, const AreaContext& where) {
  const SelectionItemRec* item = DecidingSelectionItem(list, where.area, where.division);
  return item != nullptr ? item->templ.get() : nullptr;
}

uint16_t GetLongDescLength(const Settings& settings, const AreaContext& where) {
  const SelectionItemRec* item =
      DecidingSelectionItem(settings.create_long_desc_list, where.area, where.division);
  return item != nullptr ? static_cast<uint16_t>(item->number) : 0;
}

bool IsRemoveOfflineArea(const Settings& settings, const AreaRec* area,
                         const DivisionRec* division, bool for_bbs) {
  return DecidingSelectionItem(settings.remove_offline_list, area, division, {}, for_bbs) != nullptr;
}

std::string FreeDownloadFlagText(const Settings& settings, const AreaRec* area,
                                 const DivisionRec* division, std::string_view file_name) {
  const SelectionItemRec* item =
      DecidingSelectionItem(settings.free_download_list, area, division, file_name);
  if (item == nullptr) return {};
  // Bit 0 gives the t and bit 1 the b, so flags of 3 give both.
  switch (item->flags & 3) {
    case 1: return "/t ";
    case 2: return "/b ";
    case 3: return "/tb ";
    default: return {};
  }
}
