/*
 * Creates records in the owner's stores; the returned pointers stay valid as the stores grow, and
 * callers link them.
 */
#include "foundation/area_records.h"

DivisionRec* NewDivisionRec(AreaFileState& areas) {
  auto& store = areas.division_store;
  store.push_back(std::make_unique<DivisionRec>());
  return store.back().get();
}

AreaRec* NewAreaRec(AreaFileState& areas) {
  auto& store = areas.area_store;
  store.push_back(std::make_unique<AreaRec>());
  return store.back().get();
}
