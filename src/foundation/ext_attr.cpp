#include "foundation/ext_attr.h"

// Extended-attribute access keeps no state that needs setting up at program start.
void InitExtAttrUnit() {}
