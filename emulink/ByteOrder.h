#pragma once
// Little-endian field access for the records exchanged with the emulator. Every record is read
// and written one field at a time through these, so the layout never depends on the host's byte
// order or on how the compiler pads a struct.

#include <cstddef>
#include <cstdint>
#include <span>

namespace emulink {

inline void PutU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t v) {
  bytes[offset] = static_cast<std::uint8_t>(v);
  bytes[offset + 1] = static_cast<std::uint8_t>(v >> 8);
  bytes[offset + 2] = static_cast<std::uint8_t>(v >> 16);
  bytes[offset + 3] = static_cast<std::uint8_t>(v >> 24);
}

inline void PutI32(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t v) {
  PutU32(bytes, offset, static_cast<std::uint32_t>(v));
}

inline void PutU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t v) {
  bytes[offset] = static_cast<std::uint8_t>(v);
  bytes[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

inline std::int32_t GetI32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::int32_t>(GetU32(bytes, offset));
}

inline std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

}  // namespace emulink
