#pragma once
// Helpers of the tests that check the skin images skingen draws: running the built skingen, and
// loading a PNG as straight-alpha ARGB pixels to compare or compose.

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// Whether skingen's error output reaches the test log.
enum class SkingenErrors { Shown, Hidden };

// Runs the built skingen with the arguments (already quoted for the shell); returns its exit
// status, or -1 when it did not exit normally.
inline int RunSkingen(const std::string& args, SkingenErrors errors = SkingenErrors::Hidden) {
  const std::filesystem::path skingen = std::filesystem::path(LUDRIX_BUILD_DIR) / "bin/skingen";
  std::string command = "'" + skingen.string() + "' " + args;
  if (errors == SkingenErrors::Hidden) command += " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint32_t> argb;

  std::uint32_t At(int x, int y) const { return argb[std::size_t(y) * w + x]; }
};

// The image as ARGB8888; empty (0 by 0) when it cannot be read.
inline Pixels LoadPng(const std::filesystem::path& file) {
  Pixels p;
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return p;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return p;
  p.w = s->w;
  p.h = s->h;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * s->pitch);
    p.argb.insert(p.argb.end(), row, row + s->w);
  }
  SDL_FreeSurface(s);
  return p;
}

inline int Channel(std::uint32_t px, int shift) {
  return int((px >> shift) & 0xFF);
}

// The largest difference of the two pixels in any one channel, alpha included.
inline int MaxChannelDiff(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16, 24}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

// Source-over of a straight-alpha pixel on an opaque one.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  const int a = Channel(src, 24);
  std::uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const int c = (Channel(src, shift) * a + Channel(dst, shift) * (255 - a) + 127) / 255;
    out |= std::uint32_t(c) << shift;
  }
  return out;
}

}  // namespace test
