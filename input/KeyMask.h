#pragma once
// The key mask: the emulator's inputs, in the control panel's bit layout, as one 4-byte message
// on the key mailslot. Active high (bit i set: the input at panel bit i is held), whereas the
// panel's own mask on the serial line is active low. Serialised byte by byte, least significant
// first, so the format does not depend on the host's byte order.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace input {

// Name of the mailslot the emulator reads key masks from.
constexpr std::string_view kKeyMailslot = "MAMEKEY";

// The panel bits the reader forwards to a running game: directions and buttons of both players
// and the test button. Coins and starts stay out: the front-end keeps the money and presses
// start itself with the pulses below.
constexpr std::uint32_t kForwardedBits = 0x007FCFFC;
// The panel bits whose change makes the reader forward a new mask (bits 2 to 27 and 31).
constexpr std::uint32_t kWatchedBits = 0x8FFFFFFC;

// Values the front-end writes itself, each a pulse (the value, a pause, then 0) unless noted.
constexpr std::uint32_t kKeyCoin1 = 0x1;           // bit 0: insert a coin for player 1
constexpr std::uint32_t kKeyStart1 = 0x2;          // bit 1: press player 1 start
constexpr std::uint32_t kKeyCoin2 = 0x2001;        // bits 0 and 13: coin for player 2
constexpr std::uint32_t kKeyStart2 = 0x2000;       // bit 13: press player 2 start
constexpr std::uint32_t kKeyLeaveGame = 0x800000;  // bit 23: the emulator ends the game
constexpr std::uint32_t kKeyTest = 2048;           // bit 11: the game's own test switch
constexpr std::uint32_t kKeyReleased = 0;          // the second half of every pulse

struct KeyMask {
  static constexpr std::size_t kSize = 4;
  std::uint32_t value = 0;

  constexpr std::array<std::uint8_t, kSize> Serialize() const {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  }

  // A key mask from one received message; nullopt unless it is exactly 4 bytes.
  static constexpr std::optional<KeyMask> Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kSize) return std::nullopt;
    return KeyMask{
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24};
  }

  // The mask the reader forwards for a panel mask as received (active low).
  static constexpr KeyMask FromPanel(std::uint32_t panelMask) {
    return KeyMask{~panelMask & kForwardedBits};
  }

  friend bool operator==(const KeyMask&, const KeyMask&) = default;
};

}  // namespace input
