/*
 * Keeps the window's brand list as one static table and builds each chipset's model list on
 * request. BrandPosition and ModelPosition map a stored or detected id back to the position the
 * window selects. ModelPosition works from the model value alone, so its results line up with the
 * order of the items each ModelList case returns.
 */
#include "tvout/ChipsetLists.h"

#include <cstdio>

#include "tvout/ChipIo.h"

namespace tvout {

const std::vector<ListItem>& BrandList() {
  // Built once on the first call and copied by the window, so its order is the brand position that
  // BrandPosition reports, with standard VGA at position 0.
  static const std::vector<ListItem> brands = {
      {"Standard IBM VGA", chip::kVga},
      {"ATI Technology", chip::kAti},
      {"Cirrus Logic", chip::kCirrus},
      {"Intel", chip::kIntel},
      {"Oak Technologies", chip::kOak},
      {"Realtek", chip::kRealtek},
      {"S3", chip::kS3},
      {"SiS", chip::kSis},
      {"Trident", chip::kTrident},
      {"Tseng Labs", chip::kTseng},
      {"UMC", chip::kUmc},
      {"Western Digital", chip::kWesternDigital},
  };
  return brands;
}

std::vector<ListItem> ModelList(std::uint8_t chipset) {
  switch (chipset) {
    case chip::kAti:
      return {};
    case chip::kOak:
      return {{"Generic", 0}, {"OTI037", 0}, {"OTI077", 5}, {"OTI083/87", 83}};
    case chip::kRealtek:
      return {{"Generic", 0}, {"RTG3103", 6}};
    case chip::kS3:
      return {
          {"Generic", 0}, {"Trio32/64", 17}, {"Trio3D", 19}, {"ViRGE", 49}, {"Vision864/964", 192}};
    case chip::kSis:
      return {{"Generic", 0}, {"SiS300", 768}};
    case chip::kTrident:
      return {{"Generic", 0}, {"8800BR", 1}, {"9000i", 67}, {"3D (3Dimage, Blade3D, etc)", 243}};
    case chip::kTseng:
      return {{"Generic", 0}, {"ET3000", 3000}, {"ET4000", 4000}};
    case chip::kWesternDigital:
      return {{"WD90C00", 0}, {"WD90C30", 13104}};
    default:
      return {{"Generic", 0}};
  }
}

std::string AtiModelText(std::uint16_t ioBase) {
  char buf[48];
  // A 16-bit base needs at most four hex digits, so the text fits the buffer; for example base
  // E000h gives "Generic (I/O: e000h)", because %x prints lowercase.
  std::snprintf(buf, sizeof buf, "Generic (I/O: %xh)", ioBase);
  return buf;
}

int BrandPosition(std::uint8_t chipset) {
  // Chipset 0 (nothing stored) maps straight to position 0, which is also where chip::kVga sits at
  // the head of the list.
  if (chipset == 0) return 0;
  const auto& brands = BrandList();
  for (std::size_t i = 0; i < brands.size(); ++i) {
    if (brands[i].id == chipset) return static_cast<int>(i);
  }
  return -1;
}

int ModelPosition(std::uint16_t model) {
  // The value alone picks the position, whatever the chipset is: 17 gives 1, its second place in
  // the kS3 list, and 13104 gives 1, the second kWesternDigital item. Any value from 192 to 209
  // gives 4. The result can be past the end of a short list, so the caller checks it against the
  // list size.
  switch (model) {
    case 1:
    case 6:
    case 16:
    case 17:
    case 768:
    case 3000:
    case 13104:
      return 1;
    case 5:
    case 19:
    case 67:
    case 4000:
      return 2;
    case 49:
    case 83:
    case 243:
      return 3;
    default:
      return model >= 192 && model <= 209 ? 4 : 0;
  }
}

}  // namespace tvout
