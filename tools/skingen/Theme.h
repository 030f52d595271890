#pragma once
// The cabinet's look, shared by every skin the generator draws: the arcade palette, chrome and
// neon lettering, glossy buttons, chrome frames and the dark backdrop. A new screen's art file
// composes these so all screens look like one machine.

#include <string>
#include <vector>

#include "tools/skingen/ArtKit.h"

namespace skingen::theme {

// Arcade palette.
inline const Color kNeonCyan = Color::Hex(0x19E6FF);
inline const Color kNeonMagenta = Color::Hex(0xFF2BD6);
inline const Color kNeonYellow = Color::Hex(0xFFE23A);
inline const Color kNeonOrange = Color::Hex(0xFF8A1E);
inline const Color kNeonGreen = Color::Hex(0x3CFF6A);
inline const Color kNeonRed = Color::Hex(0xFF2E3E);
inline const Color kInk = Color::Hex(0x07030F);
inline const Color kWhiteHot = Color::Hex(0xFFFFFF);

// Faces of the DejaVu family used by the skins.
inline const std::string kBold = "DejaVuSans-Bold";
inline const std::string kBoldItalic = "DejaVuSans-BoldOblique";
inline const std::string kCondensedBold = "DejaVuSansCondensed-Bold";

// Polished metal: light sky above a dark horizon line, bright ground below.
std::vector<Stop> ChromeStops();
// Warm metal for titles.
std::vector<Stop> GoldStops();

// The dark screen backdrop: indigo to black with soft coloured light pools. Smooth everywhere
// (no edges), so any part of it can be copied elsewhere and still look plain.
void Backdrop(Image& img);

// Letters in chrome (or gold) with a dark outline and a soft drop shadow. The gradient runs over
// the ink box of the text.
void MetalText(Image& img, const Mask& text, const std::vector<Stop>& stops, const Color& outline,
               int outlineWidth = 2);

// Neon tube lettering. Lit: white-hot core, coloured edge and a wide glow. Unlit: a dim tube of
// the same colour with no glow, so lit and unlit forms of one word line up exactly.
enum class Light { Off, On };
void NeonText(Image& img, const Mask& text, const Color& color, Light light, float glow = 6.0f);

// A chrome ring of the given thickness around rect (rect is the outer edge).
void ChromeRing(Image& img, const Rect& rect, float radius, float thickness);

// A glossy filled shape: vertical gradient top -> bottom and a soft highlight on its upper half.
void GlossFill(Image& img, const Mask& shape, const Rect& box, const Color& top,
               const Color& bottom, float gloss = 0.35f);

// Recessed well: dark fill with an inner shadow along the top and left edge.
void Well(Image& img, const Rect& rect, float radius, const Color& fill);

// A soft outer glow around a shape.
void OuterGlow(Image& img, const Mask& shape, const Color& color, float radius, float strength);

}  // namespace skingen::theme
