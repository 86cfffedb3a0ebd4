// Glyphed: the full-screen editor for banner fonts.
#include "glyphed/font_editor.h"
#include "platform/signals.h"

int main() {
  IgnoreFileSizeSignal();
  return RunGlyphed();
}
