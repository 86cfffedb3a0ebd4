/*
 * Holds the process's single ListDefState, built at the first call.
 */
#include "foundation/list_records.h"

ListDefState& ListDefs() {
  static ListDefState state;
  return state;
}
