// The area list reader's own description import, for a run that has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct AreaContext;
struct EditorMode;
struct IdleTime;
struct Settings;

// The reader's import when the run has none (a DescriptionImport, run_context.h): nothing is
// imported; with `always` (an orphan) the bare name and CR LF are written, when the file is
// there with a size above 0. No editor opens.
bool ImportNameOnly(const Settings& settings, const AreaContext& where, uint16_t desc_column,
                    const std::string& directory, const std::string& name,
                    const std::string& prefix, const std::string& old_text, uint32_t& length,
                    bool always, EditorMode& editor_mode, IdleTime& idle);
