#pragma once
// The real card: port I/O straight from this process on x86 Linux (iopl, which needs root or
// CAP_SYS_RAWIO) and physical-memory reads from /dev/mem. For a cabinet PC whose card still
// answers at the VGA ports. Without the privilege InitializeWinIo returns false and every port
// operation is a no-op that reads as FFh, so nothing can fault.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/PortIo.h"

namespace platform {

class RealPorts final : public TvBackend {
 public:
  RealPorts() = default;
  ~RealPorts() override;
  RealPorts(const RealPorts&) = delete;
  RealPorts& operator=(const RealPorts&) = delete;

  bool InitializeWinIo() override;
  void ShutdownWinIo() override;
  std::uint8_t In8(std::uint16_t port) override;
  std::uint16_t In16(std::uint16_t port) override;
  std::uint32_t In32(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;
  void Out32(std::uint16_t port, std::uint32_t value) override;
  bool GetPhysLong(std::uint32_t address, std::uint32_t* value) override;

  // Nothing on Linux asks the display driver to program the card again, so the card keeps
  // what was last written.
  void ReapplyDisplayMode() override {}
  void DisplayModeAnnounced(int, int, int) override {}
  // The standard VGA reading of the registers: known only while the card runs on dot clock 0
  // or 1 (25.175 or 28.322 MHz), ignoring chip-specific clock dividers.
  std::optional<ScanRates> MeasureScanRates() override;
  std::string Describe() const override { return "ports"; }

  // Why InitializeWinIo last failed ("" when it did not).
  const std::string& LastError() const { return error_; }

 private:
  bool open_ = false;
  int mem_fd_ = -1;
  std::string error_;
};

}  // namespace platform
