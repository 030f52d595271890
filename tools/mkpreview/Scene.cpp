// The attract scene of a preview: everything is drawn in software into an RGBA buffer, frame by
// frame from the frame number alone, so any frame can be drawn without the ones before it.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>

#include <SDL.h>
#include <SDL_ttf.h>

#include "tools/mkpreview/Preview.h"

namespace mkpreview {

namespace {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The hue is wrapped into [0, 360) even when negative (-30 becomes 330), then split into a sector
// 0..5 and a fraction f. Example: hue 90, s 1, v 1 gives h 1.5, sector 1, f 0.5, q 0.5, so RGB is
// (128, 255, 0).
Rgb HsvToRgb(double hueDegrees, double s, double v) {
  const double h = std::fmod(std::fmod(hueDegrees, 360.0) + 360.0, 360.0) / 60.0;
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  // Clamps to 0..1, then rounds to the nearest byte: 0.5 becomes 128.
  auto byte = [](double x) {
    return static_cast<std::uint8_t>(std::clamp(x, 0.0, 1.0) * 255.0 + 0.5);
  };
  return {byte(r), byte(g), byte(b)};
}

// Writes an opaque pixel, with alpha 255.
inline void Put(std::uint8_t* px, Rgb c) {
  const std::uint8_t bytes[4] = {c.r, c.g, c.b, 255};
  std::memcpy(px, bytes, 4);
}

inline void Blend(std::uint8_t* px, Rgb c, unsigned alpha) {
  px[0] = static_cast<std::uint8_t>((c.r * alpha + px[0] * (255 - alpha)) / 255);
  px[1] = static_cast<std::uint8_t>((c.g * alpha + px[1] * (255 - alpha)) / 255);
  px[2] = static_cast<std::uint8_t>((c.b * alpha + px[2] * (255 - alpha)) / 255);
}

// A position bouncing between 0 and limit.
double Bounce(double pos, double limit) {
  // A zero or negative limit pins the position to 0. Otherwise the position is folded into [0,
  // 2*limit) and reflected back. Example, with limit 100: 130 gives 70, 250 gives 50, and -30
  // gives 30.
  if (limit <= 0) return 0;
  double p = std::fmod(pos, 2 * limit);
  if (p < 0) p += 2 * limit;
  return p > limit ? 2 * limit - p : p;
}

// x and y are the start position, and speed is in pixels per second, moving leftwards. brightness
// is the level before twinkling.
struct Star {
  double x, y, speed;
  int size;
  std::uint8_t brightness;
};

// An 8 x 8 pixel creature, left half random and mirrored, with a second pose for animation.
struct Sprite {
  // x and y are the top-left start, and vx and vy are in pixels per second. cell is the side in
  // screen pixels of one sprite pixel. In each pose row, bit c is column c.
  double x, y, vx, vy;
  int cell;
  Rgb color;
  std::array<std::uint8_t, 8> pose[2];
};

}  // namespace

// All of this is fixed by the constructor from the seed, and Render only reads it. Rows above
// floorTop belong to the sky, and rows from floorTop on belong to the floor.
struct Scene::Impl {
  int width, height, fps;
  int floorTop;
  double skyHue, skyHue2, floorHue;
  std::vector<Star> stars;
  std::vector<Sprite> sprites;
  TextImage title;

  void DrawSky(double t, std::uint8_t* rgba) const {
    // Both gradient ends drift 12 hue degrees a second.
    const Rgb top = HsvToRgb(skyHue + 12 * t, 0.8, 0.25);
    const Rgb bottom = HsvToRgb(skyHue2 + 12 * t, 0.7, 0.75);
    for (int y = 0; y < floorTop; ++y) {
      // The max keeps the divisor at 1 or more, so it is never zero. With floorTop 180, row 179
      // gets k = 1, exactly the bottom colour.
      const double k = static_cast<double>(y) / std::max(floorTop - 1, 1);
      const Rgb c{static_cast<std::uint8_t>(top.r + (bottom.r - top.r) * k),
                  static_cast<std::uint8_t>(top.g + (bottom.g - top.g) * k),
                  static_cast<std::uint8_t>(top.b + (bottom.b - top.b) * k)};
      std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
      for (int x = 0; x < width; ++x) Put(row + 4 * x, c);
    }
  }

  // A checkered floor rushing towards the viewer, in rough perspective, fading into a haze at
  // the horizon (where the squares would shrink to noise).
  void DrawFloor(double t, std::uint8_t* rgba) const {
    const Rgb light = HsvToRgb(floorHue, 0.7, 0.9);
    const Rgb dark = HsvToRgb(floorHue + 180, 0.6, 0.35);
    // The haze is the sky's bottom colour, so the floor melts into the sky at the horizon.
    const Rgb haze = HsvToRgb(skyHue2 + 12 * t, 0.7, 0.75);
    const int rows = std::max(height - floorTop, 1);
    for (int y = floorTop; y < height; ++y) {
      const double k = static_cast<double>(y - floorTop) / rows;  // 0 horizon .. 1 near
      // depth runs from 0.2 at the horizon to 1.0 at the bottom row. Squares are depth*width/8
      // pixels wide: at width 320, that is 40 px near and 8 px at the horizon. The t*4 term
      // scrolls four square rows a second.
      const double depth = 0.2 + 0.8 * k;
      const double v = 3.0 / depth + t * 4.0;
      const double scale = 8.0 / (depth * width);
      // The fog is quadratic: full at the horizon and 0.25 halfway down.
      const double fog = (1 - k) * (1 - k);
      auto mix = [&](Rgb c) {
        return Rgb{static_cast<std::uint8_t>(c.r + (haze.r - c.r) * fog),
                   static_cast<std::uint8_t>(c.g + (haze.g - c.g) * fog),
                   static_cast<std::uint8_t>(c.b + (haze.b - c.b) * fog)};
      };
      const Rgb a = mix(light);
      const Rgb b = mix(dark);
      const long vi = static_cast<long>(std::floor(v));
      std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
      for (int x = 0; x < width; ++x) {
        // floor, not truncation, so the columns left of centre keep alternating. The parity of ui
        // + vi picks the checker colour, also for negative ui.
        const long ui = static_cast<long>(std::floor((x - width / 2.0) * scale));
        Put(row + 4 * x, ((ui + vi) & 1) ? a : b);
      }
    }
  }

  void DrawStars(double t, std::uint8_t* rgba) const {
    for (const Star& s : stars) {
      // Stars drift left and wrap around. The double fmod maps negatives into [0, width): at width
      // 320, x 10 moving at 50 px/s is at 280 after one second.
      const int x = static_cast<int>(std::fmod(std::fmod(s.x - s.speed * t, width) + width, width));
      const int y = static_cast<int>(s.y);
      // The twinkle swings between 0.2 and 1.0, with s.x as the phase so that stars twinkle out of
      // step.
      const double twinkle = 0.6 + 0.4 * std::sin(t * 6 + s.x);
      const auto level = static_cast<std::uint8_t>(s.brightness * twinkle);
      for (int dy = 0; dy < s.size; ++dy) {
        for (int dx = 0; dx < s.size; ++dx) {
          const int px = x + dx, py = y + dy;
          // Clipped at the right edge and the floor top. x and y are never negative.
          if (px < width && py < floorTop) {
            Put(rgba + (static_cast<std::size_t>(py) * width + px) * 4, Rgb{level, level, level});
          }
        }
      }
    }
  }

  void DrawSprites(int index, double t, std::uint8_t* rgba) const {
    // Integer division makes the pose switch about three times a second: at 25 fps, frames 0-8 use
    // pose 0 and frames 9-16 use pose 1.
    const int pose = (index * 3 / std::max(fps, 1)) % 2;  // about three pose changes a second
    for (const Sprite& s : sprites) {
      const int size = 8 * s.cell;
      // The limits keep the whole sprite inside the width and above the floor top.
      const int x0 = static_cast<int>(Bounce(s.x + s.vx * t, width - size));
      const int y0 = static_cast<int>(Bounce(s.y + s.vy * t, floorTop - size));
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          if (!((s.pose[pose][row] >> col) & 1)) continue;
          for (int dy = 0; dy < s.cell; ++dy) {
            const int py = y0 + row * s.cell + dy;
            if (py < 0 || py >= height) continue;
            std::uint8_t* p = rgba + (static_cast<std::size_t>(py) * width + x0 + col * s.cell) * 4;
            for (int dx = 0; dx < s.cell; ++dx) {
              if (x0 + col * s.cell + dx < width) Put(p + 4 * dx, s.color);
            }
          }
        }
      }
    }
  }

  // The title is centred horizontally at 32% of the height and bobs by 4% of the height over a
  // two-second period. Fully transparent pixels are skipped.
  void DrawTitle(double t, std::uint8_t* rgba) const {
    if (title.rgba.empty()) return;
    const int x0 = (width - title.width) / 2;
    const int y0 = static_cast<int>(height * 0.32 - title.height / 2.0 +
                                    std::sin(t * std::numbers::pi) * height * 0.04);
    for (int y = 0; y < title.height; ++y) {
      const int py = y0 + y;
      if (py < 0 || py >= height) continue;
      for (int x = 0; x < title.width; ++x) {
        const int px = x0 + x;
        if (px < 0 || px >= width) continue;
        const std::uint8_t* src = &title.rgba[(static_cast<std::size_t>(y) * title.width + x) * 4];
        if (src[3] == 0) continue;
        Blend(rgba + (static_cast<std::size_t>(py) * width + px) * 4, Rgb{src[0], src[1], src[2]},
              src[3]);
      }
    }
  }
};

Scene::Scene(int width, int height, int fps, std::uint32_t seed, TextImage title)
    : impl_(std::make_unique<Impl>()) {
  // The constructor rejects pictures smaller than 16x16 and fps below 1, before anything else is
  // set.
  if (width < 16 || height < 16 || fps < 1) throw std::invalid_argument("picture too small");
  Impl& s = *impl_;
  s.width = width;
  s.height = height;
  s.fps = fps;
  s.title = std::move(title);
  // Every look value comes from rng in a fixed order. Reordering, adding or removing a uniform or
  // integer call changes every game's preview for the same seed.
  std::mt19937 rng(seed);
  auto uniform = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  auto integer = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  // The floor takes the bottom quarter: a height of 240 gives floorTop 180.
  s.floorTop = height - height / 4;
  s.skyHue = uniform(0, 360);
  // The second hue is 40-140 degrees from the first. It may pass 360, which HsvToRgb wraps.
  s.skyHue2 = s.skyHue + uniform(40, 140);
  s.floorHue = uniform(0, 360);

  // Example: 320x240 gives 64 + 20 = 84 stars.
  const int starCount = width * height / 1200 + 20;
  for (int i = 0; i < starCount; ++i) {
    // A higher layer is faster (8% of the width per second per layer) and brighter (160, 200 or
    // 240). Only layer 3 is 2 px in size, and y stays below floorTop - 2 so it fits above the
    // floor.
    const int layer = integer(1, 3);
    s.stars.push_back({uniform(0, width), uniform(0, s.floorTop - 2), layer * width * 0.08,
                       layer == 3 ? 2 : 1, static_cast<std::uint8_t>(120 + layer * 40)});
  }

  const int spriteCount = integer(4, 8);
  // At a height of 240, cells are 3-5 px, so sprites are 24-40 px wide.
  const int baseCell = std::max(2, height / 80);
  for (int i = 0; i < spriteCount; ++i) {
    Sprite sp{};
    sp.cell = baseCell + integer(0, 2);
    sp.x = uniform(0, width);
    sp.y = uniform(0, s.floorTop);
    sp.vx = uniform(0.15, 0.5) * width * (integer(0, 1) ? 1 : -1);
    sp.vy = uniform(0.1, 0.35) * height * (integer(0, 1) ? 1 : -1);
    sp.color = HsvToRgb(uniform(0, 360), uniform(0.6, 1.0), 1.0);
    for (int row = 0; row < 8; ++row) {
      // half sets columns 0..3, and bit c is copied to bit 7 - c. Example: half 3 gives 0xC3.
      const int half = integer(0, 15);
      // Mirror the four left columns onto the right half.
      int bits = half;
      for (int c = 0; c < 4; ++c) {
        if ((half >> c) & 1) bits |= 1 << (7 - c);
      }
      sp.pose[0][row] = static_cast<std::uint8_t>(bits);
      // The second pose moves the legs (the lower rows) outwards.
      const bool legs = row >= 5;
      // In the leg rows, the left half shifts one column left and the right half one column right.
      // Bits pushed out are dropped: 0xC3 becomes 0x81.
      sp.pose[1][row] = legs
                            ? static_cast<std::uint8_t>(((bits & 0x0F) >> 1) | ((bits & 0xF0) << 1))
                            : static_cast<std::uint8_t>(bits);
    }
    s.sprites.push_back(sp);
  }
}

Scene::~Scene() = default;

void Scene::Render(int index, std::span<std::uint8_t> rgba) const {
  const Impl& s = *impl_;
  if (rgba.size() < static_cast<std::size_t>(s.width) * s.height * 4) {
    throw std::invalid_argument("frame buffer too small");
  }
  // Time comes from the frame index alone, which keeps frames independent.
  const double t = static_cast<double>(index) / s.fps;
  // The order matters. Sky and floor together cover every pixel, so older buffer contents never
  // show. Stars, sprites and title are then drawn over them.
  s.DrawSky(t, rgba.data());
  s.DrawStars(t, rgba.data());
  s.DrawFloor(t, rgba.data());
  s.DrawSprites(index, t, rgba.data());
  s.DrawTitle(t, rgba.data());
}

// --- title -----------------------------------------------------------------------------------

namespace {

// Pairs TTF_Init with TTF_Quit. Declared before the fonts, it is destroyed after them.
struct TtfSession {
  TtfSession() {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("font engine: ") + TTF_GetError());
  }
  ~TtfSession() { TTF_Quit(); }
};

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct SurfaceFreer {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFreer>;

FontPtr OpenFont(const std::filesystem::path& path, int points) {
  FontPtr font(TTF_OpenFont(path.c_str(), points));
  if (!font) throw std::runtime_error("cannot load font " + path.string() + ": " + TTF_GetError());
  return font;
}

// Converting to RGBA32 makes the bytes R G B A in memory order on every platform.
SurfacePtr RenderRgba(TTF_Font* font, const std::string& text, SDL_Color color) {
  SurfacePtr raw(TTF_RenderUTF8_Blended(font, text.c_str(), color));
  if (!raw) throw std::runtime_error(std::string("cannot render the title: ") + TTF_GetError());
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) throw std::runtime_error(std::string("cannot convert the title: ") + SDL_GetError());
  return rgba;
}

}  // namespace

TextImage RenderTitle(const std::string& title, const std::filesystem::path& fontPath,
                      int pictureWidth, int pictureHeight) {
  if (title.empty()) return {};
  TtfSession session;
  // The text starts at an eighth of the height, at least 8 points: 240 gives 30.
  int points = std::max(pictureHeight / 8, 8);
  FontPtr font = OpenFont(fontPath, points);
  int textWidth = 0, textHeight = 0;
  TTF_SizeUTF8(font.get(), title.c_str(), &textWidth, &textHeight);
  const int room = pictureWidth - 16;
  if (textWidth > room && textWidth > 0) {
    // Shrinks the size in proportion to fit 8 px margins without measuring again. Example: 400 px
    // in a room of 304 at 30 points gives 22.
    points = std::max(points * room / textWidth, 6);
    font = OpenFont(fontPath, points);
  }
  const int outline = std::max(1, points / 14);
  TTF_SetFontOutline(font.get(), outline);
  // The outlined dark copy is larger than the fill, so the image takes its size.
  SurfacePtr back = RenderRgba(font.get(), title, SDL_Color{20, 16, 48, 255});
  TTF_SetFontOutline(font.get(), 0);
  SurfacePtr front = RenderRgba(font.get(), title, SDL_Color{255, 236, 110, 255});

  TextImage image;
  image.width = back->w;
  image.height = back->h;
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  // Copied row by row because the surface pitch can exceed width*4.
  for (int y = 0; y < back->h; ++y) {
    std::memcpy(&image.rgba[static_cast<std::size_t>(y) * image.width * 4],
                static_cast<const std::uint8_t*>(back->pixels) + y * back->pitch, image.width * 4);
  }
  // The fill goes over the outline, shifted by the outline's width.
  for (int y = 0; y < front->h && y + outline < image.height; ++y) {
    const auto* src = static_cast<const std::uint8_t*>(front->pixels) + y * front->pitch;
    for (int x = 0; x < front->w && x + outline < image.width; ++x) {
      const std::uint8_t* s = src + 4 * x;
      if (s[3] == 0) continue;
      std::uint8_t* d =
          &image.rgba[(static_cast<std::size_t>(y + outline) * image.width + x + outline) * 4];
      const unsigned a = s[3];
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>((s[k] * a + d[k] * (255 - a)) / 255);
      // Alpha composites source-over: a = 128 over 255 gives 128 + 127 = 255.
      d[3] = static_cast<std::uint8_t>(a + d[3] * (255 - a) / 255);
    }
  }
  return image;
}

}  // namespace mkpreview
