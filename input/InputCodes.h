#pragma once
// The vocabulary of cabinet input: the window messages that carry it to the screens, the input
// codes those messages hold, and which bit of the control panel's 32-bit mask each code belongs
// to. The codes are PC keyboard scan codes (set 1, cursor keys with 0x80 added), so a screen that
// also reads the keyboard compares one number either way; the test, TV-mode and in-game test
// codes have no key.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Message.h"

namespace input {

// Posted to the main form and re-posted unchanged to the operator screen in front.
// wParam: input code; lParam: kReportKey or kReportSpecial.
constexpr std::uint32_t WM_INPUTEVENT = platform::WM_USER + 400;  // 0x590
// Posted to the main form only. wParam kGameKeyInGame with an input code in lParam (from the
// panel reader), or kGameKeyCapture (from the emulator, lParam unused).
constexpr std::uint32_t WM_GAMEKEY = platform::WM_USER + 100;  // 0x464
// Posted by the emulator: loading progress, player starts, the end of the game.
constexpr std::uint32_t WM_EMULATOREVENT = platform::WM_USER + 500;  // 0x5F4

static_assert(WM_INPUTEVENT == 0x590 && WM_GAMEKEY == 0x464 && WM_EMULATOREVENT == 0x5F4);

// wParam of WM_GAMEKEY.
constexpr std::uint32_t kGameKeyInGame = 100;
constexpr std::uint32_t kGameKeyCapture = 200;

// lParam of WM_INPUTEVENT: an ordinary key report, repeated for every panel frame in which the
// input is held; or a special report (a coin once per press, the first of the two test reports,
// the TV-mode input, the menu's own idle advance).
constexpr std::int32_t kReportKey = 50;
constexpr std::int32_t kReportSpecial = 0;

// Input codes. Unscoped on purpose: they travel as plain wParam/lParam numbers and are compared
// with them in every message handler.
enum InputCode : std::int32_t {
  kcNone = 0,  // a panel bit without an input
  kcEscape = 1,
  kcStart1 = 2,
  kcStart2 = 3,
  kcCoin1 = 6,
  kcCoin2 = 7,
  kcP1Up = 200,
  kcP1Down = 208,
  kcP1Left = 203,
  kcP1Right = 205,
  kcP1Button1 = 29,
  kcP1Button2 = 56,
  kcP1Button3 = 57,
  kcP1Button4 = 42,
  kcP1Button5 = 44,
  kcP2Up = 19,
  kcP2Down = 33,
  kcP2Left = 32,
  kcP2Right = 34,
  kcP2Button1 = 30,
  kcP2Button2 = 31,
  kcP2Button3 = 16,
  kcP2Button4 = 17,
  kcP2Button5 = 18,
  kcTest = 500,
  kcTvMode = 510,
  kcTestInGame = 600,  // the test button reported while a game runs
};

constexpr int kPanelBits = 32;

// The code of each panel-mask bit, in the order the reader examines the bits.
constexpr std::array<InputCode, kPanelBits> kPanelBitCode = {
    kcCoin1,     kcStart1,    kcP1Up,      kcP1Down,    kcP1Left,    kcP1Right,   kcP1Button1,
    kcP1Button2, kcP1Button3, kcP1Button4, kcP1Button5, kcTest,      kcCoin2,     kcStart2,
    kcP2Up,      kcP2Down,    kcP2Left,    kcP2Right,   kcP2Button1, kcP2Button2, kcP2Button3,
    kcP2Button4, kcP2Button5, kcEscape,    kcNone,      kcNone,      kcTvMode,    kcNone,
    kcNone,      kcNone,      kcNone,      kcNone,
};

// The panel bit of a code, or -1 for a code that has no bit of its own (kcNone, kcTestInGame
// shares the test button's bit 11 and is reported as such).
constexpr int PanelBitOf(std::int32_t code) {
  if (code == kcTestInGame) return PanelBitOf(kcTest);
  if (code == kcNone) return -1;
  for (int bit = 0; bit < kPanelBits; ++bit) {
    if (kPanelBitCode[bit] == code) return bit;
  }
  return -1;
}

static_assert(PanelBitOf(kcCoin1) == 0 && PanelBitOf(kcTest) == 11 && PanelBitOf(kcCoin2) == 12 &&
              PanelBitOf(kcEscape) == 23 && PanelBitOf(kcTvMode) == 26 &&
              PanelBitOf(kcTestInGame) == 11);

// Names as they appear in scripts, diagnostics and the input test screen.
struct InputCodeName {
  InputCode code;
  std::string_view name;
};

constexpr std::array<InputCodeName, 26> kInputCodeNames = {{
    {kcEscape, "kcEscape"},       {kcStart1, "kcStart1"},         {kcStart2, "kcStart2"},
    {kcCoin1, "kcCoin1"},         {kcCoin2, "kcCoin2"},           {kcP1Up, "kcP1Up"},
    {kcP1Down, "kcP1Down"},       {kcP1Left, "kcP1Left"},         {kcP1Right, "kcP1Right"},
    {kcP1Button1, "kcP1Button1"}, {kcP1Button2, "kcP1Button2"},   {kcP1Button3, "kcP1Button3"},
    {kcP1Button4, "kcP1Button4"}, {kcP1Button5, "kcP1Button5"},   {kcP2Up, "kcP2Up"},
    {kcP2Down, "kcP2Down"},       {kcP2Left, "kcP2Left"},         {kcP2Right, "kcP2Right"},
    {kcP2Button1, "kcP2Button1"}, {kcP2Button2, "kcP2Button2"},   {kcP2Button3, "kcP2Button3"},
    {kcP2Button4, "kcP2Button4"}, {kcP2Button5, "kcP2Button5"},   {kcTest, "kcTest"},
    {kcTvMode, "kcTvMode"},       {kcTestInGame, "kcTestInGame"},
}};

// "kcCoin1" for kcCoin1; empty for a number that is no input code.
constexpr std::string_view InputCodeNameOf(std::int32_t code) {
  for (const auto& n : kInputCodeNames) {
    if (n.code == code) return n.name;
  }
  return {};
}

// The code of a name, exactly as listed ("kcP1Up"); nullopt for anything else.
constexpr std::optional<InputCode> InputCodeByName(std::string_view name) {
  for (const auto& n : kInputCodeNames) {
    if (n.name == name) return n.code;
  }
  return std::nullopt;
}

}  // namespace input
