// Descriptions kept as extended attributes of the files.
#pragma once

void InitExtAttrUnit();
