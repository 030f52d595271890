#pragma once
// Facts about the virtual ATI card that tests and tools need: where its register block and
// video BIOS are, and a BIOS image with a chosen clock table. The clock synthesizer registers
// live in the card's extension bank (VirtualCard::Ext(n) is synthesizer register n).

#include <cstdint>
#include <vector>

namespace platform::vga {

constexpr std::uint16_t kAtiIoBase = 0xD000;     // from PCI configuration register 14h
constexpr std::uint32_t kAtiBar14 = 0x0000D001;  // I/O space indicator in bit 0
constexpr std::uint32_t kVideoBiosBase = 0xC0000;

// A video BIOS whose clock table holds the reference frequency and divider and the memory
// clock (10 kHz units), reachable through the pointer at offset 48h.
std::vector<std::uint8_t> MakeAtiBios(std::uint16_t refFreq, std::uint16_t refDiv,
                                      std::uint16_t xclk);

}  // namespace platform::vga
