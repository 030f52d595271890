// Pictures and their BMP files. See Bitmap.h.

#include "platform/Bitmap.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FileReplace.h"

namespace platform {

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL writes 32-bit files with alpha masks in a newer header unless asked for the legacy one;
// the classic 40-byte header is what every reader of these files expects. The hint is put back
// afterwards so nothing else in the process sees it changed.
class LegacyBmpHint {
 public:
  LegacyBmpHint() {
    if (const char* v = SDL_GetHint(SDL_HINT_BMP_SAVE_LEGACY_FORMAT)) previous_ = v, had_ = true;
    SDL_SetHint(SDL_HINT_BMP_SAVE_LEGACY_FORMAT, "1");
  }
  ~LegacyBmpHint() {
    SDL_SetHint(SDL_HINT_BMP_SAVE_LEGACY_FORMAT, had_ ? previous_.c_str() : nullptr);
  }

 private:
  std::string previous_;
  bool had_ = false;
};

// Room for the file header and the largest info header SDL writes.
constexpr std::size_t kMaxHeaders = 14 + 124;

}  // namespace

Bitmap::Bitmap(int width, int height, Colour fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void Bitmap::Resize(int width, int height, Colour fill) {
  Bitmap next(width, height, fill);
  next.CopyFrom(*this, 0, 0, 0, 0, width_, height_);
  *this = std::move(next);
}

void Bitmap::FillRect(int x, int y, int w, int h, Colour c) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) Set(xx, yy, c);
}

void Bitmap::CopyFrom(const Bitmap& src, int sx, int sy, int dx, int dy, int w, int h) {
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (src.Contains(sx + i, sy + j) && Contains(dx + i, dy + j))
        Set(dx + i, dy + j, src.At(sx + i, sy + j));
    }
  }
}

Bitmap LoadBmp(const std::filesystem::path& path) {
  SurfacePtr loaded(SDL_LoadBMP(path.c_str()));
  if (!loaded)
    throw std::runtime_error("Cannot read bitmap " + path.string() + ": " + SDL_GetError());
  SurfacePtr argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb)
    throw std::runtime_error("Cannot read bitmap " + path.string() + ": " + SDL_GetError());
  Bitmap out(argb->w, argb->h);
  const auto* base = static_cast<const std::uint8_t*>(argb->pixels);
  for (int y = 0; y < argb->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(base + static_cast<std::ptrdiff_t>(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x) out.Set(x, y, row[x]);
  }
  return out;
}

void SaveBmp32(const std::filesystem::path& path, const Bitmap& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
    throw std::runtime_error("Cannot write bitmap " + path.string() + ": empty picture");
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, bitmap.Width(), bitmap.Height(), 32,
                                                    SDL_PIXELFORMAT_ARGB8888));
  if (!surface)
    throw std::runtime_error("Cannot write bitmap " + path.string() + ": " + SDL_GetError());
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto* row = reinterpret_cast<Uint32*>(base + static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < bitmap.Width(); ++x) row[x] = bitmap.At(x, y);
  }
  // Encoded in memory first, then put in place in one go, so a failed write never leaves half
  // a file.
  std::vector<std::uint8_t> encoded(kMaxHeaders + static_cast<std::size_t>(bitmap.Width()) *
                                                      static_cast<std::size_t>(bitmap.Height()) *
                                                      4);
  SDL_RWops* rw = SDL_RWFromMem(encoded.data(), static_cast<int>(encoded.size()));
  if (!rw) throw std::runtime_error("Cannot write bitmap " + path.string() + ": " + SDL_GetError());
  int rc;
  {
    LegacyBmpHint legacy;
    rc = SDL_SaveBMP_RW(surface.get(), rw, 0);
  }
  const Sint64 length = SDL_RWtell(rw);
  SDL_RWclose(rw);
  if (rc != 0 || length <= 0)
    throw std::runtime_error("Cannot write bitmap " + path.string() + ": " + SDL_GetError());
  encoded.resize(static_cast<std::size_t>(length));
  ReplaceFile(path, encoded);
}

}  // namespace platform
