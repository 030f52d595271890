#pragma once
// Small 32-bit pictures: the live and reference images of the screen watch and the pictures of
// the emulator stand-in. A pixel is 0xAARRGGBB in a host-order 32-bit word, which is also the
// byte order B, G, R, A of a 32-bit Windows bitmap row on a little-endian machine. BMP files are
// read and written with SDL.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

using Colour = std::uint32_t;  // 0xAARRGGBB

constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | static_cast<Colour>(r) << 16 | static_cast<Colour>(g) << 8 | b;
}
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);
// The 24-bit colour of a pixel, without its fourth byte: what "the same colour" means.
constexpr std::uint32_t Rgb24(Colour c) {
  return c & 0x00FFFFFFu;
}

class Bitmap {
 public:
  Bitmap() = default;
  // Negative sizes count as 0.
  Bitmap(int width, int height, Colour fill = kWhite);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Pixel access; x and y must be inside.
  Colour At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Colour c) { pixels_[Index(x, y)] = c; }
  const std::vector<Colour>& Pixels() const { return pixels_; }

  // New size; the overlapping top-left part keeps its pixels, new ones get fill.
  void Resize(int width, int height, Colour fill = kWhite);
  // Fills the part of the rectangle that lies inside the picture.
  void FillRect(int x, int y, int w, int h, Colour c);
  // Copies a w x h block of src starting at (sx, sy) to (dx, dy); source pixels outside src and
  // destination pixels outside this picture are skipped.
  void CopyFrom(const Bitmap& src, int sx, int sy, int dx, int dy, int w, int h);

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  int width_ = 0;
  int height_ = 0;
  std::vector<Colour> pixels_;
};

// Reads a BMP file of any depth SDL understands. Throws std::runtime_error naming the file.
Bitmap LoadBmp(const std::filesystem::path& path);
// Writes a Windows bitmap file at 32 bits per pixel with the classic 40-byte header, replacing
// the file only once the whole picture is written. Throws std::runtime_error naming the file.
void SaveBmp32(const std::filesystem::path& path, const Bitmap& bitmap);

}  // namespace platform
