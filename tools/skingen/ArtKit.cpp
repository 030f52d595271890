/*
 * Software 2D raster toolkit. Shapes and text become float coverage masks (0 to 1 per pixel),
 * which are reshaped by blur, dilate, erode, shift and boolean operations, then painted into a
 * float RGBA Image through source-over Blend or additive AddLight. A Paint is a per-pixel callback
 * that gives the colour at image coordinates, so gradients and solid colours can share one fill
 * path. Images are written and read as PNG through SDL_image, with colours kept as straight (not
 * premultiplied) alpha. Fonts opens TrueType faces from one folder, caches them by name and pixel
 * size, and renders UTF-8 text into masks for Fonts::Text and Fonts::Line to place inside a box.
 */
#include "tools/skingen/ArtKit.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace skingen {

namespace {

// Limits a value to 0..1, for example to keep coverages and colour channels in range.
float Clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Rounds to the nearest byte: 0.5 gives 127.5, which rounds to 128.
std::uint8_t ToByte(float v) {
  return std::uint8_t(std::lround(Clamp01(v) * 255.0f));
}

// One box pass of radius r along rows (horizontal) or columns; outside the mask counts as 0.
std::vector<float> BoxPass(const std::vector<float>& in, int w, int h, int r, bool horizontal) {
  // Sliding-window sum along each row or column, so the cost per line does not depend on r.
  std::vector<float> out(in.size(), 0.0f);
  const int n = horizontal ? w : h;
  const int lines = horizontal ? h : w;
  // The divisor is always the full window, so near the edge the zeros outside darken the result.
  const float scale = 1.0f / float(2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    auto at = [&](int i) -> float {
      if (i < 0 || i >= n) return 0.0f;
      return horizontal ? in[std::size_t(line) * w + i] : in[std::size_t(i) * w + line];
    };
    float sum = 0.0f;
    // Primes the sum with the window [-r, r] centred on position 0.
    for (int i = -r; i <= r; ++i) sum += at(i);
    for (int i = 0; i < n; ++i) {
      float& o = horizontal ? out[std::size_t(line) * w + i] : out[std::size_t(i) * w + line];
      o = sum * scale;
      // Slides the window one step, adding the sample that enters and dropping the one that
      // leaves. For r = 1, out[0] is (in[-1] + in[0] + in[1]) / 3, and the next step adds in[2]
      // and drops in[-1].
      sum += at(i + r + 1) - at(i - r);
    }
  }
  return out;
}

// Signed distance from p to a rounded rectangle (negative inside).
float RoundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float radius) {
  // Measures against a box shrunk by the corner radius, then subtracts the radius. The radius is
  // capped at half the shorter side, so a huge radius turns the short sides into half circles.
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
  radius = std::min({radius, hx, hy});
  const float qx = std::fabs(px - cx) - (hx - radius);
  const float qy = std::fabs(py - cy) - (hy - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  // Outside, the result is the Euclidean distance to the shrunk box; inside, it is the larger
  // negative axis distance.
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Even-odd ray test towards +x. The half-open test on y counts a shared vertex once and skips
// horizontal edges, so the division never has a zero denominator. pts must not be empty.
bool InsidePolygon(const std::vector<PointF>& pts, float x, float y) {
  bool inside = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const PointF& a = pts[i];
    const PointF& b = pts[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

// Unpacks 0xRRGGBB: 0xFF8000 gives r 1, g about 0.502, b 0.
Color Color::Hex(std::uint32_t rgb, float alpha) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
          float(rgb & 0xFF) / 255.0f, alpha};
}

// Linear interpolation of all four channels. t is not clamped, so values outside 0..1 extrapolate.
Color Mix(const Color& from, const Color& to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

// ---- Mask ----

Rect Mask::Active(int margin) const {
  // An empty mask gives an empty Rect, which lets callers skip all work.
  const Rect ink = InkBounds(0.0f);
  if (ink.w == 0) return {};
  const int x0 = std::max(0, ink.x - margin), y0 = std::max(0, ink.y - margin);
  const int x1 = std::min(w_, ink.Right() + margin), y1 = std::min(h_, ink.Bottom() + margin);
  return {x0, y0, x1 - x0, y1 - y0};
}

Mask Mask::Blurred(float radius) const {
  // Box radius from the blur radius, at least 1: a radius of 8 gives 8 / 1.7, about 4.7, which
  // rounds to 5.
  const int r = std::max(1, int(std::lround(radius / 1.7f)));
  // Three box passes spread coverage by 3r at most.
  const Rect area = Active(3 * r + 1);
  Mask out(w_, h_);
  if (area.w == 0) return out;
  // Blurs a copy of the active area only; pixels outside it stay 0 in the result.
  std::vector<float> v(std::size_t(area.w) * area.h);
  for (int y = 0; y < area.h; ++y)
    for (int x = 0; x < area.w; ++x) v[std::size_t(y) * area.w + x] = At(area.x + x, area.y + y);
  // Three horizontal and vertical box passes in turn; repeated box blurs approach a Gaussian.
  for (int pass = 0; pass < 3; ++pass) {
    v = BoxPass(v, area.w, area.h, r, true);
    v = BoxPass(v, area.w, area.h, r, false);
  }
  for (int y = 0; y < area.h; ++y)
    for (int x = 0; x < area.w; ++x)
      out.Ref(area.x + x, area.y + y) = v[std::size_t(y) * area.w + x];
  return out;
}

// Each pixel takes the strongest neighbour inside a disc of radius r + 0.5, weighted by the rim.
// The cost is about area times (2r+1)^2.
Mask Mask::Dilated(int r) const {
  Mask out(w_, h_);
  const Rect area = Active(r + 1);
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x) {
      float m = 0.0f;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const float d = std::sqrt(float(dx * dx + dy * dy));
          if (d > float(r) + 0.5f) continue;
          // Soft rim so a grown outline stays anti-aliased.
          const float rim = Clamp01(float(r) + 0.5f - d);
          m = std::max(m, At(x + dx, y + dy) * rim);
        }
      out.Ref(x, y) = m;
    }
  return out;
}

Mask Mask::Eroded(int r) const {
  // The dual of Dilated: what stays covered when every uncovered pixel (the canvas edge
  // included) grows by r.
  Mask out(w_, h_);
  // A margin of 0 is enough because erosion can only remove coverage.
  const Rect area = Active(0);
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x) {
      // Pixels closer than r to the canvas edge are left at 0.
      if (x < r || y < r || x >= w_ - r || y >= h_ - r) continue;
      float hole = 0.0f;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const float d = std::sqrt(float(dx * dx + dy * dy));
          if (d > float(r) + 0.5f) continue;
          const float rim = Clamp01(float(r) + 0.5f - d);
          hole = std::max(hole, (1.0f - At(x + dx, y + dy)) * rim);
        }
      // Coverage is 1 minus the strongest hole found within the disc.
      out.Ref(x, y) = 1.0f - hole;
    }
  return out;
}

// Reads the source at (x - dx, y - dy), so the content moves by (+dx, +dy): dx = 3 moves it three
// pixels right.
Mask Mask::Shifted(int dx, int dy) const {
  Mask out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.Ref(x, y) = At(x - dx, y - dy);
  return out;
}

// Factors above 1 can saturate pixels at 1.
Mask Mask::Scaled(float f) const {
  Mask out = *this;
  for (float& v : out.a_) v = Clamp01(v * f);
  return out;
}

// Clamped difference, so removing more coverage than a pixel has leaves 0 rather than a negative
// value.
Mask Mask::Minus(const Mask& other) const {
  Mask out = *this;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.Ref(x, y) = Clamp01(At(x, y) - other.At(x, y));
  return out;
}

// Per-pixel maximum, a soft OR.
Mask Mask::Union(const Mask& other) const {
  Mask out = *this;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.Ref(x, y) = std::max(At(x, y), other.At(x, y));
  return out;
}

// Per-pixel product, a soft AND.
Mask Mask::Intersect(const Mask& other) const {
  Mask out = *this;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.Ref(x, y) = At(x, y) * other.At(x, y);
  return out;
}

// Only values strictly above the threshold count. With none, the result is an empty Rect. Both
// ends are included: columns 3 to 7 give a width of 5.
Rect Mask::InkBounds(float threshold) const {
  int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (At(x, y) > threshold) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// ---- Paints ----

Paint Solid(const Color& c) {
  // Ignores the coordinates and returns the same colour everywhere.
  return [c](int, int) { return c; };
}

// Stops must be sorted by position. A t before the first stop gives its colour, one after the last
// gives the last colour, and two stops at the same position make a hard step to the later one. For
// stops red at 0 and blue at 1, t = 0.25 gives a colour 25% of the way to blue.
Color SampleStops(const std::vector<Stop>& stops, float t) {
  if (stops.empty()) return {};
  if (t <= stops.front().at) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].at) {
      const float span = stops[i].at - stops[i - 1].at;
      const float f = span > 0.0f ? (t - stops[i - 1].at) / span : 1.0f;
      return Mix(stops[i - 1].color, stops[i].color, f);
    }
  return stops.back().color;
}

Paint VerticalGradient(float y0, float y1, std::vector<Stop> stops) {
  return [y0, y1, stops = std::move(stops)](int, int y) {
    // Samples at the pixel centre: with y0 = 0 and y1 = 100, row 49 gives t = 0.495. When y1 <=
    // y0, every row gets the first stop.
    const float t = y1 > y0 ? (float(y) + 0.5f - y0) / (y1 - y0) : 0.0f;
    return SampleStops(stops, Clamp01(t));
  };
}

Paint HorizontalGradient(float x0, float x1, std::vector<Stop> stops) {
  return [x0, x1, stops = std::move(stops)](int x, int) {
    const float t = x1 > x0 ? (float(x) + 0.5f - x0) / (x1 - x0) : 0.0f;
    return SampleStops(stops, Clamp01(t));
  };
}

// ---- Image ----

Image::Image(int width, int height, const Color& fill)
    : w_(width), h_(height), px_(std::size_t(width) * height, fill) {}

// Source-over compositing on straight alpha, with coverage scaling the source alpha; points off
// the canvas are ignored. Black at alpha 0.5 over opaque white gives oa = 1, k = 0.5 and r = 0.5.
void Image::Blend(int x, int y, const Color& c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  const float sa = Clamp01(c.a * coverage);
  if (sa <= 0.0f) return;
  Color& d = Ref(x, y);
  const float oa = sa + d.a * (1.0f - sa);
  if (oa <= 0.0f) {
    d = {};
    return;
  }
  const float k = d.a * (1.0f - sa);
  d.r = (c.r * sa + d.r * k) / oa;
  d.g = (c.g * sa + d.g * k) / oa;
  d.b = (c.b * sa + d.b * k) / oa;
  d.a = oa;
}

// Adds light instead of covering: the contributions are summed and clamped. A pure red with k =
// 0.5 over an opaque colour with r = 0.5 raises r to 1. k > 0 keeps na above 0.
void Image::AddLight(int x, int y, const Color& c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  const float k = Clamp01(c.a * coverage);
  if (k <= 0.0f) return;
  Color& d = Ref(x, y);
  const float na = d.a + k * (1.0f - d.a);
  d.r = Clamp01((d.r * d.a + c.r * k) / na);
  d.g = Clamp01((d.g * d.a + c.g * k) / na);
  d.b = Clamp01((d.b * d.a + c.b * k) / na);
  d.a = na;
}

// Scans only the mask's ink bounds and draws each mask pixel at its position shifted by (dx, dy).
void Image::Fill(const Mask& m, const Color& c, int dx, int dy) {
  const Rect ink = m.InkBounds(0.0f);
  for (int y = ink.y; y < ink.Bottom(); ++y)
    for (int x = ink.x; x < ink.Right(); ++x) {
      const float v = m.At(x, y);
      if (v > 0.0f) Blend(x + dx, y + dy, c, v);
    }
}

void Image::Fill(const Mask& m, const Paint& p, int dx, int dy) {
  const Rect ink = m.InkBounds(0.0f);
  for (int y = ink.y; y < ink.Bottom(); ++y)
    for (int x = ink.x; x < ink.Right(); ++x) {
      const float v = m.At(x, y);
      // The paint is sampled at image coordinates, so a gradient stays fixed on the canvas
      // whatever the offset.
      if (v > 0.0f) Blend(x + dx, y + dy, p(x + dx, y + dy), v);
    }
}

void Image::Glow(const Mask& m, const Color& c, int dx, int dy) {
  const Rect ink = m.InkBounds(0.0f);
  for (int y = ink.y; y < ink.Bottom(); ++y)
    for (int x = ink.x; x < ink.Right(); ++x) {
      const float v = m.At(x, y);
      // Same scan as Fill, but adds light through AddLight instead of blending.
      if (v > 0.0f) AddLight(x + dx, y + dy, c, v);
    }
}

// Clipped to the canvas; each pixel blends the paint's colour at that point.
void Image::FillRect(const Rect& r, const Paint& p) {
  for (int y = std::max(0, r.y); y < std::min(h_, r.Bottom()); ++y)
    for (int x = std::max(0, r.x); x < std::min(w_, r.Right()); ++x) Blend(x, y, p(x, y));
}

// Replaces every pixel with f's result without any blending.
void Image::Map(const std::function<Color(int, int, const Color&)>& f) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Ref(x, y) = f(x, y, At(x, y));
}

// Parts of r outside this image keep the new image's initial value.
Image Image::Crop(const Rect& r) const {
  Image out(r.w, r.h);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const int sx = r.x + x, sy = r.y + y;
      if (sx >= 0 && sy >= 0 && sx < w_ && sy < h_) out.Ref(x, y) = At(sx, sy);
    }
  return out;
}

// Composites src over this image, with opacity acting as coverage; Blend clips at the edges.
void Image::Draw(const Image& src, int x, int y, float opacity) {
  for (int sy = 0; sy < src.Height(); ++sy)
    for (int sx = 0; sx < src.Width(); ++sx) Blend(x + sx, y + sy, src.At(sx, sy), opacity);
}

// Overwrites pixels, alpha included, without blending; out-of-range targets are skipped.
void Image::Put(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.Height(); ++sy)
    for (int sx = 0; sx < src.Width(); ++sx) {
      const int dx = x + sx, dy = y + sy;
      if (dx >= 0 && dy >= 0 && dx < w_ && dy < h_) Ref(dx, dy) = src.At(sx, sy);
    }
}

// Writes to path + ".tmp" and then renames it, so a failed write never leaves a partial file at
// path.
void Image::SavePng(const std::filesystem::path& path) const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(std::string("cannot create surface: ") + SDL_GetError());
  for (int y = 0; y < h_; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                 std::size_t(y) * s->pitch);
    for (int x = 0; x < w_; ++x) {
      const Color& c = At(x, y);
      // Packs each pixel as one 32-bit value with alpha in the top byte, the layout ARGB8888 uses.
      row[x] = std::uint32_t(ToByte(c.a)) << 24 | std::uint32_t(ToByte(c.r)) << 16 |
               std::uint32_t(ToByte(c.g)) << 8 | std::uint32_t(ToByte(c.b));
    }
  }
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  const int rc = IMG_SavePNG(s, tmp.c_str());
  // The surface is freed before the result check, so it is released on failure as well.
  SDL_FreeSurface(s);
  if (rc != 0)
    throw std::runtime_error("cannot write " + tmp.string() + ": " + std::string(IMG_GetError()));
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) throw std::runtime_error("cannot rename to " + path.string() + ": " + ec.message());
}

// Converts any format SDL_image reads to ARGB8888, then unpacks each byte into 0..1 floats.
Image Image::LoadPng(const std::filesystem::path& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) throw std::runtime_error("cannot read " + path.string() + ": " + IMG_GetError());
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) throw std::runtime_error("cannot convert " + path.string());
  Image out(s->w, s->h);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const std::uint32_t p = row[x];
      out.Ref(x, y) = {float((p >> 16) & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f,
                       float(p & 0xFF) / 255.0f, float(p >> 24) / 255.0f};
    }
  }
  SDL_FreeSurface(s);
  return out;
}

// ---- Shapes ----

Mask RoundRectMask(int w, int h, float x0, float y0, float x1, float y1, float radius) {
  // Scans the box plus a one-pixel margin. Coverage is 0.5 minus the distance at the pixel centre,
  // so the edge ramps over about one pixel: a centre 0.25 inside the edge gets 0.75.
  Mask m(w, h);
  const int ys = std::max(0, int(std::floor(y0)) - 1), ye = std::min(h, int(std::ceil(y1)) + 1);
  const int xs = std::max(0, int(std::floor(x0)) - 1), xe = std::min(w, int(std::ceil(x1)) + 1);
  for (int y = ys; y < ye; ++y)
    for (int x = xs; x < xe; ++x) {
      const float d = RoundRectDistance(float(x) + 0.5f, float(y) + 0.5f, x0, y0, x1, y1, radius);
      m.Ref(x, y) = Clamp01(0.5f - d);
    }
  return m;
}

Mask RoundRectMask(int w, int h, const Rect& r, float radius) {
  return RoundRectMask(w, h, float(r.x), float(r.y), float(r.Right()), float(r.Bottom()), radius);
}

Mask RoundRingMask(int w, int h, const Rect& r, float radius, float thickness) {
  Mask outer = RoundRectMask(w, h, r, radius);
  // The inner corner radius shrinks by the thickness, so the ring keeps the same width around the
  // corners.
  Mask inner = RoundRectMask(w, h, float(r.x) + thickness, float(r.y) + thickness,
                             float(r.Right()) - thickness, float(r.Bottom()) - thickness,
                             std::max(0.0f, radius - thickness));
  return outer.Minus(inner);
}

// Approximates the edge distance by scaling the normalised radial distance by the smaller radius;
// the result is exact for a circle. rx and ry must not be 0.
Mask EllipseMask(int w, int h, float cx, float cy, float rx, float ry) {
  Mask m(w, h);
  const float rmin = std::min(rx, ry);
  for (int y = std::max(0, int(cy - ry) - 1); y < std::min(h, int(cy + ry) + 2); ++y)
    for (int x = std::max(0, int(cx - rx) - 1); x < std::min(w, int(cx + rx) + 2); ++x) {
      const float nx = (float(x) + 0.5f - cx) / rx, ny = (float(y) + 0.5f - cy) / ry;
      const float d = (std::sqrt(nx * nx + ny * ny) - 1.0f) * rmin;
      m.Ref(x, y) = Clamp01(0.5f - d);
    }
  return m;
}

// Fewer than three points give an empty mask. Each pixel in the bounding box, plus a margin, is
// sampled 4 by 4 with the even-odd rule, so coverage comes in steps of 1/16.
Mask PolygonMask(int w, int h, const std::vector<PointF>& pts) {
  Mask m(w, h);
  if (pts.size() < 3) return m;
  float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
  for (const PointF& p : pts) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  constexpr int kSub = 4;  // 4x4 samples per pixel
  for (int y = std::max(0, int(miny) - 1); y < std::min(h, int(maxy) + 2); ++y)
    for (int x = std::max(0, int(minx) - 1); x < std::min(w, int(maxx) + 2); ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx)
          if (InsidePolygon(pts, float(x) + (float(sx) + 0.5f) / kSub,
                            float(y) + (float(sy) + 0.5f) / kSub))
            ++hits;
      m.Ref(x, y) = float(hits) / float(kSub * kSub);
    }
  return m;
}

// Draws the segment as a quad of the given thickness with flat ends; a zero-length segment gives
// an empty mask.
Mask LineMask(int w, int h, PointF a, PointF b, float thickness) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0.0f) return Mask(w, h);
  // Half-thickness normal: from (0,0) to (10,0) with thickness 2, it is (0,1), so the quad spans y
  // from -1 to 1.
  const float nx = -dy / len * thickness * 0.5f, ny = dx / len * thickness * 0.5f;
  return PolygonMask(
      w, h,
      {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
}

// ---- Fonts ----

struct Fonts::Face {
  // Owned font handle, closed when the cache drops the entry.
  TTF_Font* font = nullptr;
  ~Face() {
    if (font) TTF_CloseFont(font);
  }
};

Fonts::Fonts(std::filesystem::path folder) : folder_(std::move(folder)) {
  // Starts SDL_ttf only if it is not already running.
  if (!TTF_WasInit() && TTF_Init() != 0)
    throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
}

Fonts::~Fonts() {
  faces_.clear();
}

// Faces are cached by name and pixel size, and the file is folder/name.ttf. A failed open throws
// without adding a cache entry, so a later call tries the file again.
Fonts::Face& Fonts::Open(const std::string& face, int px) {
  auto key = std::make_pair(face, px);
  auto it = faces_.find(key);
  if (it != faces_.end()) return *it->second;
  const std::filesystem::path file = folder_ / (face + ".ttf");
  auto f = std::make_unique<Face>();
  f->font = TTF_OpenFont(file.c_str(), px);
  if (!f->font) throw std::runtime_error("cannot open font " + file.string());
  TTF_SetFontHinting(f->font, TTF_HINTING_LIGHT);
  // Returns a reference into the cache, which stays valid because each face lives behind its own
  // unique_ptr.
  return *faces_.emplace(key, std::move(f)).first->second;
}

Mask Fonts::Render(const std::string& face, int px, const std::string& text) {
  TTF_Font* font = Open(face, px).font;
  // Renders white text so the alpha channel alone carries the glyph coverage.
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!raw) throw std::runtime_error("cannot render text \"" + text + "\": " + TTF_GetError());
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) throw std::runtime_error("cannot convert text surface");
  // The mask matches the rendered surface, including the line's ascent and descent, not just the
  // visible glyphs.
  Mask m(s->w, s->h);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) m.Ref(x, y) = float(row[x] >> 24) / 255.0f;
  }
  SDL_FreeSurface(s);
  return m;
}

Rect Fonts::InkSize(const std::string& face, int px, const std::string& text) {
  // Renders the full text only to measure its visible pixels.
  return Render(face, px, text).InkBounds();
}

// Tries each size from maxPx downwards, rendering at every step, until the ink fits the box. It
// returns 6 even when that size does not fit, and a maxPx at or below 6 returns 6 at once.
int Fonts::FitSize(const std::string& face, int maxPx, const std::string& text, const Rect& box) {
  for (int px = maxPx; px > 6; --px) {
    const Rect ink = InkSize(face, px, text);
    if (ink.w <= box.w && ink.h <= box.h) return px;
  }
  return 6;
}

// Places the text by its visible ink instead of the surface, so the glyph pixels themselves sit
// inside the box and are centred vertically.
Mask Fonts::Text(int w, int h, const std::string& face, int px, const std::string& text,
                 const Rect& box, Align align) {
  const Mask glyphs = Render(face, px, text);
  const Rect ink = glyphs.InkBounds();
  int left = box.x - ink.x;
  // Box x 10 and width 100 with ink width 40 starting at ink x 3 give left = 10 + 30 - 3 = 37, so
  // the ink starts at 40.
  if (align == Align::Center) left = box.x + (box.w - ink.w) / 2 - ink.x;
  if (align == Align::Right) left = box.Right() - ink.w - ink.x;
  const int top = box.y + (box.h - ink.h) / 2 - ink.y;
  Mask m(w, h);
  for (int y = 0; y < glyphs.Height(); ++y)
    for (int x = 0; x < glyphs.Width(); ++x) {
      const int dx = x + left, dy = y + top;
      if (dx >= 0 && dy >= 0 && dx < w && dy < h) m.Ref(dx, dy) = glyphs.At(x, y);
    }
  return m;
}

// Places the text by its whole surface, so lines with different letters keep the same baseline.
// Empty text returns an empty mask without rendering.
Mask Fonts::Line(int w, int h, const std::string& face, int px, const std::string& text,
                 const Rect& box, Align align) {
  Mask m(w, h);
  if (text.empty()) return m;
  const Mask glyphs = Render(face, px, text);
  int left = box.x;
  if (align == Align::Center) left = box.x + (box.w - glyphs.Width()) / 2;
  if (align == Align::Right) left = box.Right() - glyphs.Width();
  const int top = box.y + (box.h - glyphs.Height()) / 2;
  for (int y = 0; y < glyphs.Height(); ++y)
    for (int x = 0; x < glyphs.Width(); ++x) {
      const int dx = x + left, dy = y + top;
      if (dx >= 0 && dy >= 0 && dx < w && dy < h) m.Ref(dx, dy) = glyphs.At(x, y);
    }
  return m;
}

}  // namespace skingen
