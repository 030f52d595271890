#pragma once
// Recognition files for the stand-in's games, made the way an operator makes them: the game's
// start screen in the configuration tool's view panel, a region size of 10 x 10, the offsets
// that line the emulator's patches up with the panel's reference copies, a click on each
// region's spot, and Save.

#include <filesystem>
#include <string>

namespace lxsim {

// Writes NAMEFILE".xy" and NAMEFILE"t1.bmp".."t7.bmp" into folder. Throws on failure.
void WriteRecognition(const std::filesystem::path& folder, const std::string& nameFile,
                      int startUpSeconds);

}  // namespace lxsim
