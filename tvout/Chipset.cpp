#include "tvout/Chipset.h"

namespace tvout {

namespace {
// Standard VGA, ATI (whose own steps are the register-block path) and unknown ids.
class StandardVgaUnit final : public ChipsetUnit {};
}  // namespace

const ChipsetUnit& ChipsetUnitFor(std::uint8_t chipset) {
  static const StandardVgaUnit standard;
  switch (chipset) {
    case chip::kS3:
      return S3Unit();
    case chip::kTrident:
      return TridentUnit();
    case chip::kIntel:
      return IntelUnit();
    case chip::kCirrus:
      return CirrusUnit();
    case chip::kUmc:
      return UmcUnit();
    case chip::kWesternDigital:
      return WesternDigitalUnit();
    case chip::kTseng:
      return TsengUnit();
    case chip::kSis:
      return SisUnit();
    case chip::kOak:
      return OakUnit();
    case chip::kRealtek:
      return RealtekUnit();
    default:
      return standard;
  }
}

}  // namespace tvout
