// PLACEHOLDER until the banner-font loader lands: accepts every font without loading it.
// The unit that owns banner fonts replaces this file with the real loader.
#include "template/banner_font.h"

int LoadBannerFont(const std::string& file_name, bool spacing) { return 0; }
