#pragma once
// The skins the generator knows. Each skin has one painter (one art file per skin) that adds
// its images to an ArtSet by the names its definition uses; the writer saves them as
// <out>/<skin>/<image>.png.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/skingen/ArtKit.h"

namespace skingen {

class ArtSet {
 public:
  explicit ArtSet(Fonts& fonts) : fonts_(fonts) {}

  Fonts& fonts() { return fonts_; }
  // Adds or replaces an image. Names are kept exactly as the skin definition writes them.
  void Add(const std::string& name, Image image);
  // Throws std::out_of_range when the image was not added yet.
  const Image& Get(const std::string& name) const;
  const std::map<std::string, Image>& All() const { return images_; }

 private:
  Fonts& fonts_;
  std::map<std::string, Image> images_;
};

using SkinPainter = void (*)(ArtSet&);

struct SkinArt {
  std::string name;  // the skin folder name, also <name>.skin
  SkinPainter paint;
};

// Every skin the generator can draw.
const std::vector<SkinArt>& Skins();
const SkinArt* FindSkin(const std::string& name);

// Paints one skin and writes its images into outRoot/<name>/. Returns the files written.
std::vector<std::filesystem::path> WriteSkin(const SkinArt& skin, Fonts& fonts,
                                             const std::filesystem::path& outRoot);

}  // namespace skingen
