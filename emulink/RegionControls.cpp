// The recognition regions' images and indicators. See RegionControls.h.

#include "emulink/RegionControls.h"

namespace emulink {

RegionControls::RegionControls() {
  for (int k = 1; k <= kRegions; ++k) {
    Live(k).Assign(platform::Bitmap(kLiveSide, kLiveSide));
    Reference(k).Assign(platform::Bitmap(kReferenceSide, kReferenceSide));
  }
}

void RegionControls::ApplyPostedIndicators() {
  // Cleared before reading, so states posted from now on bring a new message.
  UpdatePending = false;
  const std::uint32_t mask = PostedIndicators.load();
  for (int k = 1; k <= kRegions; ++k) SetIndicator(k, (mask >> k & 1u) != 0);
}

}  // namespace emulink
