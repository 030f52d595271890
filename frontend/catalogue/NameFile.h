#pragma once
// A game's NAMEFILE becomes file names (preview video, recognition files) and the emulator's
// game argument, so only plain short names are accepted: nothing that could climb out of a
// folder ("../x"), look like an option ("-x") or carry a blank.

#include <string_view>

namespace frontend {

// 1 to 8 ASCII letters, digits or underscores.
bool IsValidNameFile(std::string_view name);

}  // namespace frontend
