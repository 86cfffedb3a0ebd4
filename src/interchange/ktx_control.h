// Processing of KTX control files.
#pragma once

void InitKtxUnit();
