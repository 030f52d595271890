#pragma once
// A quick look at a generated skin without the program: reads <folder>/<name>.skin and its
// images and composes the screen the way the definition places it (objects in definition order,
// each object's image part from its top-left, clipped to the object, its opacity and caption).
// Commands given on the command line change objects first, so a state of the menu (a lit button,
// the banners shown, a pressed arrow) can be looked at. This is an art check, not the engine.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/skingen/ArtKit.h"

namespace skingen {

struct PreviewRequest {
  std::filesystem::path folder;  // skin folder with <name>.skin and the images
  std::string name;              // skin name
  std::filesystem::path out;     // PNG to write
  // Object name and a command text ("ChangeImage(bt1,205,0,410,32)"; several separated by ";").
  std::vector<std::pair<std::string, std::string>> commands;
  std::vector<std::pair<std::string, std::string>> captions;
  std::vector<std::string> disabled;  // objects whose captions use the disabled colour
  std::vector<std::string> hidden;
  // Part of the screen to write, enlarged by zoom (pixels repeated), for a close look.
  Rect area{0, 0, 0, 0};
  int zoom = 1;
};

// Throws std::runtime_error with the file and line for a malformed definition or a missing file.
void ComposePreview(const PreviewRequest& request, Fonts& fonts);

}  // namespace skingen
