#pragma once
// Helpers of the skin tests: small PNG fixtures made on the spot, a temporary folder, and pixel
// reads of rendered surfaces.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "skin/Geometry.h"
#include "skin/Renderer.h"

namespace skin::test {

inline std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::path(testing::TempDir()) / ("skin_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes a w x h PNG whose pixel (x, y) is colorAt(x, y).
inline void WritePng(const std::filesystem::path& file, int w, int h,
                     const std::function<Color(int, int)>& colorAt) {
  SurfacePtr s = MakeSurface(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Color c = colorAt(x, y);
      auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
      reinterpret_cast<Uint32*>(row)[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    }
  }
  ASSERT_EQ(IMG_SavePNG(s.get(), file.c_str()), 0) << IMG_GetError();
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

inline Color PixelAt(SDL_Surface* s, int x, int y) {
  auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
  Uint32 v = reinterpret_cast<Uint32*>(row)[x];
  Color c;
  SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

inline bool Near(Color a, Color b, int tolerance = 3) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

inline void Clear(SDL_Surface* s, Color c) {
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

}  // namespace skin::test

namespace skin {
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
}  // namespace skin
