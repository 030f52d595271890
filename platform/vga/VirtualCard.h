#pragma once
// A simulated VGA-compatible card in a simulated PC, answering port I/O the way the hardware
// does: the miscellaneous output register (written at 3C2h, read at 3CCh) whose bit 0 moves the
// CRTC between 3D4h/3D5h and 3B4h/3B5h; the CRTC with its write protection (CR11 bit 7 guards
// CR0..CR7 except the line-compare bit of CR7); the sequencer, graphics controller and attribute
// controller, the latter with its index/data flip-flop reset by reading input status 1; PCI
// configuration space through mechanism 1 or 2; the video BIOS in physical memory; and a chip
// profile with the extension registers, locks and quirks of one chipset.
//
// A display driver sits on top: SetDisplayMode programs the registers it would leave for a
// mode, and ReapplyDisplayMode restores them. From the registers the card computes the
// horizontal and vertical scan rates, interlace and visible size.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PortIo.h"
#include "platform/vga/ChipProfile.h"
#include "platform/vga/DisplayModes.h"
#include "platform/vga/PciBus.h"
#include "platform/vga/RegisterFile.h"

namespace platform::vga {

class VirtualCard final : public TvBackend {
 public:
  // Installs the profile and sets 640x480 at 8 bpp.
  explicit VirtualCard(std::unique_ptr<ChipProfile> profile);

  // --- TvBackend ---
  bool InitializeWinIo() override;
  void ShutdownWinIo() override;
  std::uint8_t In8(std::uint16_t port) override;
  std::uint16_t In16(std::uint16_t port) override;
  std::uint32_t In32(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;
  void Out32(std::uint16_t port, std::uint32_t value) override;
  bool GetPhysLong(std::uint32_t address, std::uint32_t* value) override;
  void ReapplyDisplayMode() override;
  void DisplayModeAnnounced(int width, int height, int bpp) override;
  std::optional<ScanRates> MeasureScanRates() override { return Measure(); }
  std::string Describe() const override;

  // Refuses access like a machine without the privilege (InitializeWinIo then returns false).
  void DenyAccess(bool deny) { deny_access_ = deny; }
  bool AccessOpen() const { return open_; }

  // --- The display driver ---
  // Programs the registers the driver leaves for mode; false (nothing changed) when it cannot
  // set that mode.
  bool SetDisplayMode(const DisplayMode& mode);
  const DisplayMode& CurrentMode() const { return mode_; }
  const ModeTiming& CurrentTiming() const { return timing_; }

  // --- Measurement ---
  ScanRates Measure() const { return profile_->Measure(*this); }

  // --- Raw state, for the driver, the chip profiles and tests (no masks, no side effects) ---
  RegisterFile& Regs(Space s) { return files_[static_cast<int>(s)]; }
  const RegisterFile& Regs(Space s) const { return files_[static_cast<int>(s)]; }
  std::uint8_t Cr(std::uint8_t i) const { return Regs(Space::Crtc).Get(i); }
  std::uint8_t Sr(std::uint8_t i) const { return Regs(Space::Seq).Get(i); }
  std::uint8_t Gr(std::uint8_t i) const { return Regs(Space::Gc).Get(i); }
  std::uint8_t Ar(std::uint8_t i) const { return Regs(Space::Attr).Get(i); }
  std::uint8_t Ext(std::uint8_t i) const { return Regs(Space::Ext).Get(i); }
  std::uint8_t Misc() const { return misc_; }
  void SetMisc(std::uint8_t v) { misc_ = v; }
  std::uint16_t CrtcIndexPort() const { return (misc_ & 1) ? 0x3D4 : 0x3B4; }
  std::uint8_t AttrIndex() const { return attr_index_; }
  bool AttrExpectsData() const { return attr_flip_flop_; }

  // Plain 8-bit ports of a chip (3BFh, 3CDh, 43C8h...): value and writable bits.
  void DefinePort(std::uint16_t port, std::uint8_t value, std::uint8_t writable = 0xFF);
  bool HasPort(std::uint16_t port) const { return ports_.count(port) != 0; }
  std::uint8_t Port(std::uint16_t port) const;
  void SetPort(std::uint16_t port, std::uint8_t value);

  // An I/O register block (the ATI one) of size bytes at base.
  void MapIoBlock(std::uint16_t base, std::size_t size);
  std::uint16_t IoBlockBase() const { return io_block_base_; }
  std::uint8_t IoByte(std::size_t offset) const { return io_block_.at(offset); }
  void SetIoByte(std::size_t offset, std::uint8_t v) { io_block_.at(offset) = v; }
  std::uint16_t IoWord(std::size_t offset) const;
  std::uint32_t IoDword(std::size_t offset) const;
  void SetIoDword(std::size_t offset, std::uint32_t v);

  // Physical memory (the video BIOS at C0000h); anything unmapped reads as zero.
  void MapPhysical(std::uint32_t base, std::vector<std::uint8_t> bytes);

  // The clock the driver programmed for clock select 2/3 on chips without their own
  // synthesizer model.
  double ExtendedClockHz() const { return extended_clock_hz_; }
  void SetExtendedClockHz(double hz) { extended_clock_hz_ = hz; }

  PciBus& Pci() { return pci_; }
  const PciBus& Pci() const { return pci_; }
  ChipProfile& Profile() { return *profile_; }
  const ChipProfile& Profile() const { return *profile_; }

  // Whether port is one of the VGA core's own ports (3B4h..3DFh that the core decodes).
  static bool IsVgaCorePort(std::uint16_t port);

 private:
  std::uint8_t ReadIndexedSpace(Space s, std::uint8_t index);
  void WriteIndexedSpace(Space s, std::uint8_t index, std::uint8_t value);
  void ProgramStandardRegisters(const ModeTiming& t);
  std::uint8_t CoreIn8(std::uint16_t port, bool& handled);
  bool CoreOut8(std::uint16_t port, std::uint8_t value);

  std::unique_ptr<ChipProfile> profile_;
  std::array<RegisterFile, 5> files_{};
  std::uint8_t misc_ = 0x63;
  std::uint8_t seq_index_ = 0, crtc_index_ = 0, gc_index_ = 0;
  std::uint8_t attr_index_ = 0;
  bool attr_flip_flop_ = false;  // false: the next write to 3C0h is an index
  std::uint8_t feature_ = 0;
  std::uint8_t status_toggle_ = 0;
  struct PortCell {
    std::uint8_t value;
    std::uint8_t writable;
  };
  std::map<std::uint16_t, PortCell> ports_;
  std::uint16_t io_block_base_ = 0;
  std::vector<std::uint8_t> io_block_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> physical_;
  PciBus pci_;
  double extended_clock_hz_ = 0;
  DisplayMode mode_;
  ModeTiming timing_;
  bool open_ = false;
  bool deny_access_ = false;
};

// "virtual:<chipset>[:<model>]" without the prefix; throws std::invalid_argument.
std::unique_ptr<VirtualCard> MakeVirtualCard(const std::string& chipset, const std::string& model);

}  // namespace platform::vga
