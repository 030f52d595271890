#pragma once
// Preview videos for the demo cabinet: a few seconds of an animated attract scene (gradient sky,
// drifting stars, bouncing pixel sprites, a scrolling floor and the game's title) encoded as
// MPEG-4 Visual in an AVI file, the kind of file the menu's preview player steps through. The
// seed picks the colours, the sprites and their paths, so every game's preview looks different.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mkpreview {

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct PreviewOptions {
  std::filesystem::path out;
  int width = 320;
  int height = 240;
  double seconds = 3.0;
  int fps = 25;
  std::string title;
  // Unset: derived from the title, so a game keeps its look without a seed of its own.
  std::optional<std::uint32_t> seed;
  std::filesystem::path font = kDefaultFont;
};

// Reads the command line (--out FILE --size WxH --seconds N --fps F --title TEXT --seed N
// --font FILE, each also as --name=value). Throws std::invalid_argument with a message naming
// the bad option.
PreviewOptions ParseOptions(const std::vector<std::string>& args);

// The seed the options stand for.
std::uint32_t EffectiveSeed(const PreviewOptions& options);

// The title as rendered text: an RGBA image with straight alpha.
struct TextImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Renders the title with the font, sized to fit the picture width; empty when the title is
// empty. Throws std::runtime_error when the font cannot be loaded.
TextImage RenderTitle(const std::string& title, const std::filesystem::path& font, int pictureWidth,
                      int pictureHeight);

// The animated scene. Render is deterministic: the same seed and frame give the same pixels.
class Scene {
 public:
  Scene(int width, int height, int fps, std::uint32_t seed, TextImage title);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Draws frame `index` into rgba (width * height * 4 bytes, R G B A).
  void Render(int index, std::span<std::uint8_t> rgba) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes the preview file (replacing it whole: a reader never sees half a file). Throws
// std::runtime_error on any failure; the output is then not left behind.
void WritePreview(const PreviewOptions& options);

}  // namespace mkpreview
