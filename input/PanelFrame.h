#pragma once
// Control-panel frames on the serial line: STX, the four bytes of the panel mask (least
// significant first, active low: a 0 bit is a pressed input), ETX. No checksum, no reply. The
// panel never sends 0x02 or 0x03 as a data byte, so those values mark frames wherever they
// occur.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace input {

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::size_t kFrameSize = 6;
// The panel mask with nothing pressed.
constexpr std::uint32_t kPanelReleased = 0xFFFFFFFF;

constexpr std::array<std::uint8_t, kFrameSize> EncodeFrame(std::uint32_t panelMask) {
  return {kStx,
          static_cast<std::uint8_t>(panelMask),
          static_cast<std::uint8_t>(panelMask >> 8),
          static_cast<std::uint8_t>(panelMask >> 16),
          static_cast<std::uint8_t>(panelMask >> 24),
          kEtx};
}

// True when the mask can travel in a frame (no data byte reads as STX or ETX).
constexpr bool Sendable(std::uint32_t panelMask) {
  for (int i = 0; i < 4; ++i) {
    const auto b = static_cast<std::uint8_t>(panelMask >> (8 * i));
    if (b == kStx || b == kEtx) return false;
  }
  return true;
}

// Collects frames from the byte stream. STX starts a new frame; an ETX after at least three
// data bytes yields the mask of the first four (a fourth byte not received counts as 0); an ETX
// after fewer is ignored. ETX does not start a new frame: bytes after it are added to the same
// frame until the next STX, and each later ETX yields the mask of the same first four bytes.
//
// Only what decoding can use is kept - the first four data bytes and the count - so bytes that
// never meet an STX (line noise, a panel sending garbage) cost no memory.
class FrameAssembler {
 public:
  // Takes one received byte; returns the panel mask when it completes a frame.
  constexpr std::optional<std::uint32_t> Push(std::uint8_t c) {
    if (c == kStx) {
      count_ = 0;
      return std::nullopt;
    }
    if (c == kEtx) {
      if (count_ < 3) return std::nullopt;
      const std::uint32_t d3 = count_ >= 4 ? first_[3] : 0;
      return static_cast<std::uint32_t>(first_[0]) | static_cast<std::uint32_t>(first_[1]) << 8 |
             static_cast<std::uint32_t>(first_[2]) << 16 | d3 << 24;
    }
    if (count_ < 4) first_[count_] = c;
    // The count only has to tell 0..4 apart from "more"; holding it at the top keeps a
    // never-ending run of data bytes from wrapping it.
    if (count_ < std::numeric_limits<std::int32_t>::max()) ++count_;
    return std::nullopt;
  }

  // Data bytes since the last STX (or since the start).
  constexpr std::int32_t Count() const { return count_; }

 private:
  std::array<std::uint8_t, 4> first_{};
  std::int32_t count_ = 0;
};

}  // namespace input
