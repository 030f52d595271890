#pragma once
// What makes the virtual card one particular chip: which extension registers exist and which of
// their bits a program can toggle (so that each register probe recognises exactly that chip),
// the chip's locks and quirks, its identification, its PCI presence, how its display driver
// programs the extension registers for a mode, and how its registers decide the dot clock and
// interlace when the scan rates are measured. One profile per chipset, each in its own file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PortIo.h"
#include "platform/vga/DisplayModes.h"

namespace platform::vga {

class VirtualCard;

enum class Space : std::uint8_t { Seq, Crtc, Gc, Attr, Ext };

// How an interlaced CRTC counts: one field (the other field is half a line shorter), or the
// lines of a whole frame.
enum class Interlace { Off, CountsFieldLines, CountsFrameLines };

constexpr double kVgaClock0Hz = 25.175e6;
constexpr double kVgaClock1Hz = 28.322e6;
constexpr double kReferenceCrystalHz = 14.31818e6;

class ChipProfile {
 public:
  virtual ~ChipProfile() = default;

  // "s3", "trident", ... and the model name within it.
  virtual std::string Chipset() const = 0;
  virtual std::string Model() const = 0;

  // Declares the chip's registers, ports, PCI devices and BIOS on a freshly reset card.
  virtual void Install(VirtualCard& card) = 0;

  // Chip behaviour on accesses; each returns true when it handled the access itself.
  virtual bool ReadRegister(VirtualCard&, Space, std::uint8_t /*index*/, std::uint8_t& /*v*/) {
    return false;
  }
  virtual bool WriteRegister(VirtualCard&, Space, std::uint8_t /*index*/, std::uint8_t /*v*/) {
    return false;
  }
  virtual bool ReadPort(VirtualCard&, std::uint16_t /*port*/, std::uint8_t& /*v*/) { return false; }
  virtual bool WritePort(VirtualCard&, std::uint16_t /*port*/, std::uint8_t /*v*/) { return false; }

  // The display driver: sets the chip's own registers for a mode after the standard ones
  // (interlace, high bits of the row offset, colour depth, the dot clock for clock select 2/3).
  virtual void ProgramMode(VirtualCard& card, const ModeTiming& timing);
  // True when the chip's interlaced CRTC counts frame lines; the driver then programs
  // whole-frame vertical values for an interlaced mode.
  virtual bool InterlaceCountsFrames() const { return false; }

  // The scan-rate model.
  // Dot clock after the chip's own dividers, before SR1's halving.
  virtual double DotClockHz(const VirtualCard& card) const;
  virtual Interlace InterlaceState(const VirtualCard&) const { return Interlace::Off; }
  // Whole measurement; the default reads the VGA CRTC with the two hooks above.
  virtual ScanRates Measure(const VirtualCard& card) const;
};

// The chipsets the virtual card knows, with their model names.
struct ProfileInfo {
  std::string chipset;
  std::vector<std::string> models;  // first is the default
};
const std::vector<ProfileInfo>& KnownProfiles();
// Throws std::invalid_argument naming the known chipsets or models.
std::unique_ptr<ChipProfile> MakeProfile(const std::string& chipset, const std::string& model);

// One factory per chipset file.
std::unique_ptr<ChipProfile> MakeVgaProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeS3Profile(const std::string& model);
std::unique_ptr<ChipProfile> MakeTridentProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeCirrusProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeOakProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeTsengProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeRealtekProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeUmcProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeWdProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeSisProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeIntelProfile(const std::string& model);
std::unique_ptr<ChipProfile> MakeAtiProfile(const std::string& model);

}  // namespace platform::vga
