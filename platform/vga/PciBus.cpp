/*
 * Decodes the PCI configuration ports for mechanism 1 or 2 over a list of device configuration
 * images. Under mechanism 1, Write32 latches an address at CF8h, and byte reads at CFCh..CFFh take
 * bus, device, function and register from it. Under mechanism 2, byte writes set the enable byte
 * at CF8h and the bus at CFAh. Reads in C000h..CFFFh then take the device from port bits 11:8 and
 * the register from the low byte. Configuration writes are claimed but never stored.
 */
#include "platform/vga/PciBus.h"

namespace platform::vga {

namespace {
constexpr std::uint16_t kConfigAddress = 0xCF8;
constexpr std::uint16_t kConfigData = 0xCFC;
constexpr std::uint16_t kForward = 0xCFA;
constexpr std::uint16_t kMech2WindowFirst = 0xC000;
constexpr std::uint16_t kMech2WindowLast = 0xCFFF;
constexpr std::uint32_t kMech1Enable = 0x80000000u;
}  // namespace

// Little-endian over four config bytes. reg is rounded down to a multiple of 4, so reg + 3 is at
// most FFh and stays inside the 256-byte array.
std::uint32_t PciDevice::Dword(std::uint8_t reg) const {
  reg &= 0xFC;
  return config[reg] | config[reg + 1] << 8 | config[reg + 2] << 16 |
         static_cast<std::uint32_t>(config[reg + 3]) << 24;
}

// Stores the value low byte first, at the same aligned offset Dword reads from.
void PciDevice::SetDword(std::uint8_t reg, std::uint32_t value) {
  reg &= 0xFC;
  for (int i = 0; i < 4; ++i) config[reg + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// For vendor 1013h and device 00A8h, register 00h becomes 00A81013h. A class code of 030000h
// becomes 03000000h at 08h, with revision byte 0.
PciDevice MakePciDevice(std::uint8_t bus, std::uint8_t device, std::uint16_t vendor,
                        std::uint16_t deviceId, std::uint32_t classCode, std::uint32_t bar14) {
  PciDevice d;
  d.bus = bus;
  d.device = device;
  d.SetDword(0x00, vendor | static_cast<std::uint32_t>(deviceId) << 16);
  d.SetDword(0x08, classCode << 8);
  d.SetDword(0x14, bar14);
  return d;
}

// The first device with a matching bus and device number answers; a later duplicate is never
// reached.
std::uint8_t PciBus::ConfigByte(std::uint8_t bus, std::uint8_t device, std::uint8_t function,
                                std::uint8_t reg) const {
  if (function != 0) return 0xFF;  // single-function devices only
  for (const auto& d : devices_) {
    if (d.bus == bus && d.device == device) return d.config[reg];
  }
  return 0xFF;  // an empty slot reads all ones
}

bool PciBus::Read8(std::uint16_t port, std::uint8_t& value) const {
  switch (mechanism_) {
    case PciMechanism::One:
      if (port >= kConfigData && port < kConfigData + 4) {
        if (!(address_ & kMech1Enable)) {
          value = 0xFF;
        } else {
          // The dword-aligned register from the address plus the byte offset of the port. For
          // example, address 80010014h read through CFEh gives bus 1, device 0, function 0,
          // register 16h.
          const auto reg = static_cast<std::uint8_t>((address_ & 0xFC) + (port - kConfigData));
          value = ConfigByte(static_cast<std::uint8_t>(address_ >> 16),
                             static_cast<std::uint8_t>((address_ >> 11) & 0x1F),
                             static_cast<std::uint8_t>((address_ >> 8) & 0x07), reg);
        }
        return true;
      }
      return false;
    case PciMechanism::Two:
      if (port == kConfigAddress) {
        value = enable_;
        return true;
      }
      if (port == kForward) {
        value = forward_;
        return true;
      }
      if (port >= kMech2WindowFirst && port <= kMech2WindowLast) {
        // A key of zero leaves configuration space disabled and the window reads all ones.
        // Otherwise the device is limited to 0..15 and the function comes from enable bits 3:1.
        if ((enable_ & 0xF0) == 0) {
          value = 0xFF;
        } else {
          value = ConfigByte(forward_, static_cast<std::uint8_t>((port >> 8) & 0x0F),
                             static_cast<std::uint8_t>((enable_ >> 1) & 0x07),
                             static_cast<std::uint8_t>(port & 0xFF));
        }
        return true;
      }
      return false;
    case PciMechanism::None:
      return false;
  }
  return false;
}

bool PciBus::Write8(std::uint16_t port, std::uint8_t value) {
  switch (mechanism_) {
    case PciMechanism::One:
      // The data window is read-only in this model; byte writes to CF8h are not decoded.
      return port >= kConfigData && port < kConfigData + 4;
    case PciMechanism::Two:
      if (port == kConfigAddress) {
        enable_ = value;
        return true;
      }
      if (port == kForward) {
        forward_ = value;
        return true;
      }
      // Window writes are claimed and discarded, just like mechanism 1 data writes.
      return port >= kMech2WindowFirst && port <= kMech2WindowLast;
    case PciMechanism::None:
      return false;
  }
  return false;
}

bool PciBus::Read32(std::uint16_t port, std::uint32_t& value) const {
  if (mechanism_ == PciMechanism::One && port == kConfigAddress) {
    value = address_;
    return true;
  }
  return false;
}

bool PciBus::Write32(std::uint16_t port, std::uint32_t value) {
  if (mechanism_ == PciMechanism::One && port == kConfigAddress) {
    // Keeps the enable bit and bits 23:2 (bus, device, function, dword register). For example,
    // 80010017h is stored as 80010014h.
    address_ = value & 0x80FFFFFCu;  // reserved bits read back as zero
    return true;
  }
  return false;
}

}  // namespace platform::vga
