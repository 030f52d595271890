#pragma once
// Port I/O for the TV timing engine: 8, 16 and 32-bit reads and writes of I/O ports, 32-bit
// reads of physical memory (the video BIOS), and the indexed-register helpers every VGA register
// access goes through. The engine talks to a backend through this interface only, so the same
// code drives a real card (RealPorts, root only) or the virtual card of platform/vga.
//
// A TvBackend also stands for the display driver around the card: it re-applies the current
// display mode (the driver's own register values come back), learns of mode changes announced by
// other programs, and measures the scan rates the card's registers produce.
//
// Threads: a backend is used from the main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PortIo {
 public:
  virtual ~PortIo() = default;

  // True when port access and physical-memory reads can be used from now on. Idempotent.
  virtual bool InitializeWinIo() = 0;
  // Gives the access back; port operations do nothing afterwards.
  virtual void ShutdownWinIo() = 0;

  virtual std::uint8_t In8(std::uint16_t port) = 0;
  virtual std::uint16_t In16(std::uint16_t port) = 0;
  virtual std::uint32_t In32(std::uint16_t port) = 0;
  // A 16-bit write to an index port writes the index (low byte) and the data (high byte) at
  // once, as one I/O instruction does on a VGA card.
  virtual void Out8(std::uint16_t port, std::uint8_t value) = 0;
  virtual void Out16(std::uint16_t port, std::uint16_t value) = 0;
  virtual void Out32(std::uint16_t port, std::uint32_t value) = 0;

  // Reads 32 bits of physical memory at address into *value; false when it could not.
  virtual bool GetPhysLong(std::uint32_t address, std::uint32_t* value) = 0;

  // Write index to port, read port + 1.
  std::uint8_t ReadIndexed(std::uint16_t port, std::uint8_t index);
  // Write index to port, value to port + 1.
  void WriteIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t value);
  // new := (old AND NOT mask) + (value AND mask).
  void ModifyIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t mask, std::uint8_t value);
  // True when the mask bits of the register can be both cleared and set; the old value is
  // written back whatever the answer.
  bool TestIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t mask);
  // The same test on a port without an index.
  bool TestPort(std::uint16_t port, std::uint8_t mask);
};

// What the card's registers produce on the cable.
struct ScanRates {
  double hfreqHz = 0;  // lines per second
  double vfreqHz = 0;  // fields per second (frames when not interlaced)
  bool interlaced = false;
  int visibleDots = 0;   // dot clocks shown per line
  int visibleLines = 0;  // lines shown per field
};

class TvBackend : public PortIo {
 public:
  // Asks the display driver to program the card again for the current mode (the driver's own
  // timings come back). Backends without a driver to ask do nothing.
  virtual void ReapplyDisplayMode() = 0;
  // Another program announced that the display is now width x height at bpp bits per pixel.
  virtual void DisplayModeAnnounced(int width, int height, int bpp) = 0;
  // Scan rates computed from the card's registers; nullopt when they cannot be known.
  virtual std::optional<ScanRates> MeasureScanRates() = 0;
  // How the backend was chosen ("virtual:s3", "ports"), for reports.
  virtual std::string Describe() const = 0;
};

// Opens the backend named by a --tvout / --card value: "virtual:<chipset>[:<model>]" or
// "ports". Throws std::invalid_argument with a readable text for anything else.
std::unique_ptr<TvBackend> OpenTvBackend(const std::string& name);

// A port I/O layer that records every write it passes on, for the engine's tests and for the
// report of ludrix-tvout. Index and data writes of the VGA index ports are combined into named
// registers ("CR11", "SR01", "GR0C", "AR10", "MISC", "OAK0D"); other ports are named by number
// ("P3BF", "P43C8") and, within an ATI register block, by offset ("ATI+08").
class RecordingPorts final : public PortIo {
 public:
  struct Write {
    std::string reg;
    std::uint32_t value = 0;
  };
  explicit RecordingPorts(PortIo& inner) : inner_(inner) {}
  // Writes inside [base, base + 256) are named as ATI register-block offsets.
  void SetAtiBlock(std::uint16_t base) { ati_base_ = base; }

  bool InitializeWinIo() override { return inner_.InitializeWinIo(); }
  void ShutdownWinIo() override { inner_.ShutdownWinIo(); }
  std::uint8_t In8(std::uint16_t port) override;
  std::uint16_t In16(std::uint16_t port) override;
  std::uint32_t In32(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;
  void Out32(std::uint16_t port, std::uint32_t value) override;
  bool GetPhysLong(std::uint32_t address, std::uint32_t* value) override {
    return inner_.GetPhysLong(address, value);
  }

  const std::vector<Write>& Writes() const { return writes_; }
  void Clear() { writes_.clear(); }
  // Names written to, in the order of their first write.
  std::vector<std::string> WrittenRegisters() const;
  // Whether any write went to reg.
  bool Wrote(const std::string& reg) const;

 private:
  void Note(std::uint16_t port, std::uint32_t value, int width);
  PortIo& inner_;
  std::vector<Write> writes_;
  std::uint8_t seq_index_ = 0, crtc_index_ = 0, gc_index_ = 0, oak_index_ = 0;
  std::uint8_t attr_index_ = 0;
  bool attr_data_next_ = false;  // mirrors the attribute controller's flip-flop
  std::uint16_t ati_base_ = 0;
};

}  // namespace platform
