#pragma once
// The PCI configuration space of the virtual machine, reached through configuration mechanism 1
// (32-bit address at CF8h, data at CFCh..CFFh), mechanism 2 (enable byte at CF8h, bus at CFAh,
// device windows at C000h..CFFFh) or neither. Devices are plain configuration images: vendor and
// device id, class code, an I/O base at register 14h.

#include <array>
#include <cstdint>
#include <vector>

namespace platform::vga {

enum class PciMechanism { None, One, Two };

struct PciDevice {
  std::uint8_t bus = 0;
  std::uint8_t device = 0;  // 0..31 (mechanism 2 reaches 0..15 on bus 0 only)
  std::array<std::uint8_t, 256> config{};

  std::uint32_t Dword(std::uint8_t reg) const;
  void SetDword(std::uint8_t reg, std::uint32_t value);
};

constexpr std::uint32_t kClassVgaDisplay = 0x030000;  // VGA-compatible display controller
constexpr std::uint32_t kClassHostBridge = 0x060000;

// Builds a device: class code is the upper 24 bits of register 08h (revision 0).
PciDevice MakePciDevice(std::uint8_t bus, std::uint8_t device, std::uint16_t vendor,
                        std::uint16_t deviceId, std::uint32_t classCode, std::uint32_t bar14 = 0);

class PciBus {
 public:
  void SetMechanism(PciMechanism m) { mechanism_ = m; }
  PciMechanism Mechanism() const { return mechanism_; }
  void AddDevice(const PciDevice& d) { devices_.push_back(d); }
  void RemoveAllDevices() { devices_.clear(); }
  const std::vector<PciDevice>& Devices() const { return devices_; }

  // Port accesses; false when the port is not decoded by this machine's mechanism.
  bool Read8(std::uint16_t port, std::uint8_t& value) const;
  bool Write8(std::uint16_t port, std::uint8_t value);
  // Mechanism 1's address register only answers 32-bit accesses.
  bool Read32(std::uint16_t port, std::uint32_t& value) const;
  bool Write32(std::uint16_t port, std::uint32_t value);

 private:
  std::uint8_t ConfigByte(std::uint8_t bus, std::uint8_t device, std::uint8_t function,
                          std::uint8_t reg) const;
  PciMechanism mechanism_ = PciMechanism::One;
  std::vector<PciDevice> devices_;
  std::uint32_t address_ = 0;  // mechanism 1
  std::uint8_t enable_ = 0;    // mechanism 2: key in bits 7:4, function in bits 3:1
  std::uint8_t forward_ = 0;   // mechanism 2: bus number
};

}  // namespace platform::vga
