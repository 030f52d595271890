#pragma once
// Images of the four operator screens: the test menu (LXtestUP, LXtestDWN), the settings screen
// (LXtestSETSUP, LXtestSETSDWN, RESET), the input test (LXtestINPUTSUP, LXtestINPUTSDWN) and the
// monitor test (LXMONTESTUP, LXMONTESTDWN); the two menus share the value strip LXtestBMPS.
//
// A menu item is an object that shows a part of the background (plain) or of its lit twin, and
// that part's rectangle is not always the object's own: it may sit a few pixels off. So each
// label is drawn where it looks right through the object, and only inside the part of the
// rectangle that the object itself covers, so the plain background never shows a stray piece of
// it; the backdrop is smooth, so a part shown a few pixels off does not show a seam.

#include <string>

#include "tools/skingen/SkinArt.h"

namespace skingen {

void PaintTestMenu(ArtSet& art);
void PaintSettings(ArtSet& art);
void PaintInputTest(ArtSet& art);
void PaintMonitorTest(ArtSet& art);

namespace operator_art {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// The flat fill of every value window; the strip's cells use it too, so a value shown on a
// window of another size joins it without an edge.
inline const Color kWindowFill = Color::Hex(0x05030E);

// One menu item: the object's box on the screen and the part of the background it shows.
struct MenuItem {
  std::string label;
  Rect object;  // left, top, width, height
  Rect source;  // the image part, from left, top, right, bottom
};

// Draws the item's plain label into up and its lit look (a bar with the label lit) into down.
void PaintMenuItem(Image& up, Image& down, Fonts& fonts, const MenuItem& item);

// A window for a value shown by a label object: flat fill in a chrome ring around the object.
void ValueWindow(Image& img, const Rect& object);

// The strip of value labels both menus show: coin rates, volume digits, AUTO and MANUAL,
// 30/45/60/90 DAYS, each in a cell filled with the window colour.
Image ValueStrip(Fonts& fonts);

// A screen title in chrome letters with a neon underglow, centred in box.
void Title(Image& img, Fonts& fonts, const std::string& text, const Rect& box);

// A line of small hint text.
void Hint(Image& img, Fonts& fonts, const std::string& text, const Rect& box,
          Align align = Align::Center);

}  // namespace operator_art

}  // namespace skingen
