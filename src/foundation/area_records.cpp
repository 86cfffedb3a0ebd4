#include "foundation/area_records.h"

AreaFileState& AreaFile() {
  static AreaFileState state;
  return state;
}

DivisionRec* NewDivisionRec() {
  auto& store = AreaFile().division_store;
  store.push_back(std::make_unique<DivisionRec>());
  return store.back().get();
}

AreaRec* NewAreaRec() {
  auto& store = AreaFile().area_store;
  store.push_back(std::make_unique<AreaRec>());
  return store.back().get();
}

void FreeAreaRecords() { AreaFile() = AreaFileState{}; }
