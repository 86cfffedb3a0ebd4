// Glyphed: the full-screen editor for banner fonts.
#include "glyphed/font_editor.h"

int main() { return RunGlyphed(); }
