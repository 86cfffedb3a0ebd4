#include "template/template_expansion.h"

void InitTemplateUnit() {}
