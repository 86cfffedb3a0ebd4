// Whether a name is a symbolic link (a file an archive may have planted to point elsewhere).
#pragma once

#include <string_view>

// True when the DOS-form name resolves to a symbolic link (whatever it points to).
bool HostIsSymbolicLink(std::string_view name);
