/*
 * Gives every chip profile its default behaviour and builds a profile by name. The defaults leave
 * mode programming to the standard registers, take the dot clock from the Misc clock select, and
 * measure scan rates from a snapshot of the CRTC and a few other registers. MakeProfile checks the
 * chipset and model against KnownProfiles before calling that chipset's own factory.
 */
#include "platform/vga/ChipProfile.h"

#include <stdexcept>

#include "platform/vga/ScanRates.h"
#include "platform/vga/VirtualCard.h"

namespace platform::vga {

void ChipProfile::ProgramMode(VirtualCard&, const ModeTiming&) {}

double ChipProfile::DotClockHz(const VirtualCard& card) const {
  // Bits 3:2 of Misc select the clock: Misc 0x67 gives (0x67 >> 2) & 3 = 1, so 28.322 MHz; values
  // 2 and 3 take the clock from card.ExtendedClockHz().
  switch ((card.Misc() >> 2) & 3) {
    case 0:
      return kVgaClock0Hz;
    case 1:
      return kVgaClock1Hz;
    default:
      return card.ExtendedClockHz();
  }
}

ScanRates ChipProfile::Measure(const VirtualCard& card) const {
  CrtcSnapshot r;
  for (std::uint8_t i = 0; i < r.cr.size(); ++i) r.cr[i] = card.Cr(i);
  r.sr1 = card.Sr(0x01);
  r.misc = card.Misc();
  r.gr6 = card.Gr(0x06);
  // Calls the virtual hooks, so a profile that overrides only DotClockHz or InterlaceState still
  // gets the shared CRTC calculation.
  return ComputeVgaScanRates(r, DotClockHz(card), InterlaceState(card));
}

const std::vector<ProfileInfo>& KnownProfiles() {
  static const std::vector<ProfileInfo> known = {
      {"vga", {"generic"}},
      {"s3", {"vision864", "vision964", "trio32", "trio64", "trio3d", "virge", "86c805"}},
      {"trident", {"9000i", "8800br", "3dimage", "9440"}},
      {"cirrus", {"gd5434"}},
      {"oak", {"oti087", "oti077", "oti037"}},
      {"tseng", {"et4000", "et3000"}},
      {"realtek", {"rtg3103", "rtg3106"}},
      {"umc", {"um85c408"}},
      {"wd", {"wd90c30", "wd90c00", "wd90c31"}},
      {"sis", {"6326", "300", "6300"}},
      {"intel", {"i740", "i815"}},
      {"ati", {"rage", "mach64"}},
  };
  return known;
}

std::unique_ptr<ChipProfile> MakeProfile(const std::string& chipset, const std::string& model) {
  const ProfileInfo* info = nullptr;
  std::string names;
  for (const auto& p : KnownProfiles()) {
    names += (names.empty() ? "" : ", ") + p.chipset;
    if (p.chipset == chipset) info = &p;
  }
  if (!info) {
    throw std::invalid_argument("unknown virtual chipset \"" + chipset + "\" (known: " + names +
                                ")");
  }
  // An empty model takes the list's first entry: MakeProfile("s3", "") builds "vision864", while
  // "trio" throws listing every s3 model.
  const std::string m = model.empty() ? info->models.front() : model;
  bool known = false;
  std::string models;
  for (const auto& name : info->models) {
    models += (models.empty() ? "" : ", ") + name;
    known = known || name == m;
  }
  if (!known) {
    throw std::invalid_argument("unknown model \"" + m + "\" of virtual chipset " + chipset +
                                " (known: " + models + ")");
  }
  if (chipset == "vga") return MakeVgaProfile(m);
  if (chipset == "s3") return MakeS3Profile(m);
  if (chipset == "trident") return MakeTridentProfile(m);
  if (chipset == "cirrus") return MakeCirrusProfile(m);
  if (chipset == "oak") return MakeOakProfile(m);
  if (chipset == "tseng") return MakeTsengProfile(m);
  if (chipset == "realtek") return MakeRealtekProfile(m);
  if (chipset == "umc") return MakeUmcProfile(m);
  if (chipset == "wd") return MakeWdProfile(m);
  if (chipset == "sis") return MakeSisProfile(m);
  if (chipset == "intel") return MakeIntelProfile(m);
  // The checks above leave "ati" as the only chipset that reaches here.
  return MakeAtiProfile(m);
}

}  // namespace platform::vga
