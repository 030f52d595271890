/*
 * Holds the list of skins and their painters, the named image store that each painter fills, and
 * the writer. WriteSkin runs one painter into a fresh ArtSet and saves every image the painter
 * added as a PNG under the skin's folder.
 */
#include "tools/skingen/SkinArt.h"

#include <stdexcept>

#include "tools/skingen/MainMenuArt.h"
#include "tools/skingen/OperatorArt.h"

namespace skingen {

void ArtSet::Add(const std::string& name, Image image) {
  images_[name] = std::move(image);
}

const Image& ArtSet::Get(const std::string& name) const {
  auto it = images_.find(name);
  // A name that was never added throws instead of yielding an empty image, so a painter that reads
  // back an earlier image must add that image first.
  if (it == images_.end()) throw std::out_of_range("image " + name + " is not painted yet");
  return it->second;
}

const std::vector<SkinArt>& Skins() {
  // A new screen adds one line here and one art file.
  static const std::vector<SkinArt> skins = {
      {"main", &PaintMainMenu},
      {"test", &PaintTestMenu},
      {"settings", &PaintSettings},
      {"inptest", &PaintInputTest},
      {"montest", &PaintMonitorTest},
  };
  return skins;
}

const SkinArt* FindSkin(const std::string& name) {
  // A linear search by exact name returns a pointer into the static table, which stays valid for
  // the program's life, or null when no skin matches.
  for (const SkinArt& s : Skins())
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<std::filesystem::path> WriteSkin(const SkinArt& skin, Fonts& fonts,
                                             const std::filesystem::path& outRoot) {
  ArtSet set(fonts);
  skin.paint(set);
  const std::filesystem::path folder = outRoot / skin.name;
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> written;
  // The map iterates in name order, so the returned files are sorted by image name; an image added
  // twice under one name is saved once, with the last image given.
  for (const auto& [name, image] : set.All()) {
    const std::filesystem::path file = folder / (name + ".png");
    image.SavePng(file);
    written.push_back(file);
  }
  return written;
}

}  // namespace skingen
