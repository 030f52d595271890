#pragma once
// The brand list of the TV-output window, with each brand's chipset id, and the model list for
// each chipset; the positions the window selects for a stored or detected chipset and model.

#include <cstdint>
#include <string>
#include <vector>

namespace tvout {

struct ListItem {
  std::string text;
  std::uint16_t id;
};

// The twelve brands in window order.
const std::vector<ListItem>& BrandList();
// The models of a chipset; "Generic" alone for ids without a list. ATI's single item is built
// by the window once the card's register block is known, so its list here is empty.
std::vector<ListItem> ModelList(std::uint8_t chipset);
// "Generic (I/O: <base in hex>h)", ATI's model item.
std::string AtiModelText(std::uint16_t ioBase);

// The brand position of a chipset id: chipset 0 and 1 both give 0; -1 for an id not listed.
int BrandPosition(std::uint8_t chipset);
// The model position the window selects for a model value (0 for values of no list item).
int ModelPosition(std::uint16_t model);

}  // namespace tvout
