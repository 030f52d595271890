#pragma once
// Images of the main menu skin: the background LXUP (and its pressed twin LXDWN), the menu
// button sheet bt1, the coin/start banners, page digits, page arrows, the PLEASE WAIT sign, the
// player marks and the TOP TEN banners, all placed to match the object rectangles of main.skin.

#include "tools/skingen/SkinArt.h"

namespace skingen {

void PaintMainMenu(ArtSet& art);

}  // namespace skingen
