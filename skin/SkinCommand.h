#pragma once
// Command texts of skin objects: commands separated by ';', each a name and a comma-separated
// argument list, names without regard to case:
//   ChangeImage(image,left,top,right,bottom)
//   FadeImage(image,left,top,right,bottom,milliseconds)
//   action(number)
// Texts come from skin files and from the program; one that cannot be read is dropped and the
// others of the text still run, so a slip in a skin never stops the screen.

#include <string>
#include <string_view>
#include <vector>

#include "skin/Geometry.h"

namespace skin {

enum class CommandKind { ChangeImage, FadeImage, Action };

struct Command {
  CommandKind kind = CommandKind::Action;
  std::string image;   // ChangeImage, FadeImage
  SourceRect source;   // ChangeImage, FadeImage
  int durationMs = 0;  // FadeImage
  int action = 0;      // Action
  bool operator==(const Command&) const = default;
};

// The well-formed commands of text, in order.
std::vector<Command> ParseCommandText(std::string_view text);

}  // namespace skin
