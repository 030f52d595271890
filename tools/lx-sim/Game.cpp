// The stand-in emulator's game. See Game.h.

#include "tools/lx-sim/Game.h"

#include <algorithm>

#include "tools/lx-sim/Font.h"

namespace lxsim {

namespace {

using platform::Bitmap;
using platform::Colour;
using platform::Rgb;

// Panel bits of the key mask.
constexpr std::uint32_t kCoinBit = 1u << 0;
// Starts, like coins and fire, act on the press only, not while held.
constexpr std::uint32_t kStart1Bit = 1u << 1;
constexpr std::uint32_t kStart2Bit = 1u << 13;
constexpr std::uint32_t kLeaveBit = 1u << 23;
constexpr std::uint32_t kP1Left = 1u << 4, kP1Right = 1u << 5, kP1Fire = 1u << 6;
constexpr std::uint32_t kP2Left = 1u << 16, kP2Right = 1u << 17, kP2Fire = 1u << 18;

// Start screen layout.
constexpr int kTitleTop = 30;
constexpr int kTitleScale = 4;
constexpr int kMarqueeTop = 76;
constexpr int kPlaqueTop = 100, kPlaqueWidth = 120, kPlaqueHeight = 40;
constexpr int kPlaque1Left = 30, kPlaque2Left = 170;
constexpr int kPromptTop = 160;
constexpr int kCreditTop = 204;

// Play screen.
constexpr int kShipTop = 196;
constexpr int kInvaderTop = 44;
constexpr int kShotSpeed = 4;  // pixels per 20 ms

// 32-bit FNV-1a over the upper-cased title, so a name gives the same seed whatever its case, and
// so the same colours and timings.
std::uint32_t Fnv1a(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Each channel takes one byte of the seed, at shift, shift+8 and shift+16, scaled linearly into
// [low, high]: with 24..72 a byte of 0 gives 24, 128 gives 24 + 128*48/255 = 48, 255 gives 72.
Colour FromSeed(std::uint32_t seed, int shift, int low, int high) {
  auto part = [&](int s) {
    return static_cast<std::uint8_t>(low + static_cast<int>(seed >> s & 0xFF) * (high - low) / 255);
  };
  return Rgb(part(shift), part(shift + 8), part(shift + 16));
}

// Only ASCII a to z are changed; other bytes pass through.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A two-pixel border drawn inside the rectangle, so the area it frames stays w by h.
void Frame(Bitmap& b, int x, int y, int w, int h, Colour c) {
  b.FillRect(x, y, w, 2, c);
  b.FillRect(x, y + h - 2, w, 2, c);
  b.FillRect(x, y, 2, h, c);
  b.FillRect(x + w - 2, y, 2, h, c);
}

// Integer division puts an odd leftover pixel on the right.
void Centred(Bitmap& b, int y, const std::string& text, Colour c, int scale) {
  DrawText(b, (kScreenWidth - TextWidth(text, scale)) / 2, y, text, c, scale);
}

}  // namespace

const char* ScreenName(Screen s) {
  switch (s) {
    case Screen::Start:
      return "start";
    case Screen::Play:
      return "play";
    case Screen::GameOver:
      return "gameover";
  }
  return "?";
}

// title_ is declared before seed_ in Game.h, so it is already upper-cased when the seed is hashed
// from it.
Game::Game(std::string nameFile, GameOptions options)
    : title_(Upper(std::move(nameFile))), options_(options), seed_(Fnv1a(title_)) {
  // Dark, never black backgrounds: the play screen is black, so no start-screen spot can
  // match it.
  background_ = FromSeed(seed_, 0, 24, 72);
  // Different multipliers and a mask make each colour come from different bits, so the four do not
  // move together.
  accent_ = FromSeed(seed_ * 2654435761u, 0, 120, 255);
  titleColour_ = FromSeed(seed_ ^ 0x5A5A5A5Au, 3, 160, 255);
  shipColour_ = FromSeed(seed_ * 40503u, 5, 100, 255);
}

// pressed holds only bits newly set since the last mask: previous 0x1 and mask 0x3 give 0x2, a
// start without a second coin. Leave acts on the held bit and stays set.
std::vector<int> Game::KeyMask(std::uint32_t mask) {
  std::vector<int> started;
  const std::uint32_t pressed = mask & ~previous_mask_;
  previous_mask_ = mask;
  held_ = mask;
  if (pressed & kCoinBit) ++credits_;
  // A player already playing, or no credit, is ignored. The first start enters Play, which zeroes
  // lives, and then adds lives; a second player joining adds to the same pool. Both starts in one
  // mask with two credits give {1, 2} and 6 lives by default.
  auto start = [&](int player, bool& playing) {
    if (playing || credits_ < 1) return;
    --credits_;
    playing = true;
    if (screen_ != Screen::Play) StartPlay();
    lives_ += options_.lives;
    started.push_back(player);
  };
  if (pressed & kStart1Bit) start(1, p1_);
  if (pressed & kStart2Bit) start(2, p2_);
  if (screen_ == Screen::Play) {
    // A shot appears just above the ship's nose and only on the press of fire.
    if (p1_ && (pressed & kP1Fire)) shots_.push_back({ship_x_[0] + 6, kShipTop - 4});
    if (p2_ && (pressed & kP2Fire)) shots_.push_back({ship_x_[1] + 6, kShipTop - 4});
  }
  if (mask & kLeaveBit) leave_ = true;
  return started;
}

void Game::StartPlay() {
  screen_ = Screen::Play;
  screen_ms_ = 0;
  lives_ = 0;
  lives_lost_ = 0;
  score_ = 0;
  shots_.clear();
  // The first life is lost between 6000 and 6000 + 15*700 = 16500 ms into play.
  next_life_loss_ = 6000 + static_cast<int>(seed_ & 0xF) * 700;
}

void Game::Advance(int ms) {
  clock_ms_ += ms;
  screen_ms_ += ms;
  switch (screen_) {
    case Screen::Start:
      break;
    case Screen::Play: {
      // At least one 20 ms step even for a short call: 5 ms moves a full step, 50 ms gives 2
      // steps.
      const int steps = std::max(1, ms / 20);
      for (int s = 0; s < steps; ++s) {
        if (held_ & kP1Left) ship_x_[0] = std::max(4, ship_x_[0] - 2);
        if (held_ & kP1Right) ship_x_[0] = std::min(kScreenWidth - 18, ship_x_[0] + 2);
        if (held_ & kP2Left) ship_x_[1] = std::max(4, ship_x_[1] - 2);
        if (held_ & kP2Right) ship_x_[1] = std::min(kScreenWidth - 18, ship_x_[1] + 2);
        for (Shot& shot : shots_) shot.y -= kShotSpeed;
      }
      const int before = static_cast<int>(shots_.size());
      // Every shot that climbs past the invader rows is removed and scores 100.
      std::erase_if(shots_, [](const Shot& s) { return s.y < kInvaderTop + 10; });
      score_ += (before - static_cast<int>(shots_.size())) * 100;
      if (screen_ms_ >= next_life_loss_) {
        --lives_;
        ++lives_lost_;
        // lives_lost_ % 7 picks one of seven nibbles of the seed (shifts 0 to 24) for the next
        // interval, again 6000 to 16500 ms.
        next_life_loss_ += 6000 + static_cast<int>(seed_ >> (4 * (lives_lost_ % 7)) & 0xF) * 700;
      }
      // Clearing both players means a new game needs a new credit; credits left over are kept.
      if (lives_ <= 0 || screen_ms_ >= options_.gameSeconds * 1000) {
        screen_ = Screen::GameOver;
        screen_ms_ = 0;
        p1_ = p2_ = false;
      }
      break;
    }
    case Screen::GameOver:
      if (screen_ms_ >= kGameOverMs) {
        screen_ = Screen::Start;
        screen_ms_ = 0;
      }
      break;
  }
}

int Game::TitleLeft() const {
  return (kScreenWidth - TextWidth(title_, kTitleScale)) / 2;
}

// The last spot sits two pixels left of the title so that the compared block starts on its first
// letter.
std::array<Point, 7> Game::RecognitionSpots() const {
  // The compared block lies two pixels right of a spot (the view panel's reference copy).
  return {{{kPlaque1Left + 6, kPlaqueTop + 10},
           {kPlaque1Left + 40, kPlaqueTop + 10},
           {kPlaque1Left + 74, kPlaqueTop + 10},
           {kPlaque2Left + 6, kPlaqueTop + 10},
           {kPlaque2Left + 40, kPlaqueTop + 10},
           {kPlaque2Left + 74, kPlaqueTop + 10},
           {TitleLeft() - 2, kTitleTop}}};
}

void Game::DrawStart(Bitmap& b) const {
  b.FillRect(0, 0, kScreenWidth, kScreenHeight, background_);
  Frame(b, 2, 2, kScreenWidth - 4, kScreenHeight - 4, accent_);
  DrawText(b, TitleLeft(), kTitleTop, title_, titleColour_, kTitleScale);
  // Something always moves on an attract screen; it stays clear of the plaques and the title.
  const int span = kScreenWidth - 40;
  // The marquee moves one pixel per 20 ms across x = 20 to 299 and wraps, staying off the plaques
  // at y 100 and the title.
  const int x = 20 + (clock_ms_ / 20) % span;
  b.FillRect(x, kMarqueeTop, 8, 8, accent_);
  for (int i = 0; i < 2; ++i) {
    const int left = i == 0 ? kPlaque1Left : kPlaque2Left;
    b.FillRect(left, kPlaqueTop, kPlaqueWidth, kPlaqueHeight, platform::kBlack);
    Frame(b, left, kPlaqueTop, kPlaqueWidth, kPlaqueHeight, accent_);
    DrawText(b, left + 7, kPlaqueTop + 13, i == 0 ? "1 PLAYER" : "2 PLAYERS", titleColour_, 2);
  }
  // The prompt shows for 500 ms and hides for 500 ms.
  if ((clock_ms_ / 500) % 2 == 0)
    Centred(b, kPromptTop, credits_ > 0 ? "PUSH START BUTTON" : "INSERT COIN", platform::kWhite, 2);
  Centred(b, kCreditTop, "CREDIT " + std::to_string(credits_), platform::kWhite, 1);
}

void Game::DrawPlay(Bitmap& b) const {
  b.FillRect(0, 0, kScreenWidth, kScreenHeight, platform::kBlack);
  // Forty star positions come from the seed and scroll down one pixel per 40 ms, wrapping at the
  // bottom.
  for (int i = 0; i < 40; ++i) {
    const std::uint32_t h = seed_ * static_cast<std::uint32_t>(i * 2 + 1);
    const int sx = static_cast<int>(h % kScreenWidth);
    const int sy = static_cast<int>(
        (h / kScreenWidth + static_cast<std::uint32_t>(clock_ms_ / 40)) % kScreenHeight);
    b.Set(sx, sy, Rgb(180, 180, 200));
  }
  // The invader block sways from -40 to 39 pixels, restarting every 3200 ms on the play screen.
  const int sway = ((screen_ms_ / 40) % 80) - 40;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 8; ++col)
      b.FillRect(60 + col * 26 + sway, kInvaderTop + row * 16, 14, 8, accent_);
  for (int p = 0; p < 2; ++p) {
    if (!(p == 0 ? p1_ : p2_)) continue;
    const int x = ship_x_[p];
    b.FillRect(x, kShipTop + 4, 14, 6, shipColour_);
    b.FillRect(x + 5, kShipTop, 4, 4, shipColour_);
  }
  for (const Shot& s : shots_) b.FillRect(s.x, s.y, 2, 4, platform::kWhite);
  DrawText(b, 6, 4, "SCORE " + std::to_string(score_), platform::kWhite);
  // Shown as 0 rather than negative when lives run out in the step that ends the game.
  DrawText(b, 230, 4, "LIVES " + std::to_string(std::max(lives_, 0)), platform::kWhite);
  DrawText(b, 6, 214, std::string(p1_ ? "1UP " : "") + (p2_ ? "2UP" : ""), accent_);
}

void Game::DrawGameOver(Bitmap& b) const {
  b.FillRect(0, 0, kScreenWidth, kScreenHeight, platform::kBlack);
  Centred(b, 90, "GAME OVER", platform::Rgb(255, 60, 60), 3);
  Centred(b, 130, "SCORE " + std::to_string(score_), platform::kWhite, 1);
}

Bitmap Game::Picture() const {
  // A fresh black picture each call; the game keeps none.
  Bitmap b(kScreenWidth, kScreenHeight, platform::kBlack);
  switch (screen_) {
    case Screen::Start:
      DrawStart(b);
      break;
    case Screen::Play:
      DrawPlay(b);
      break;
    case Screen::GameOver:
      DrawGameOver(b);
      break;
  }
  return b;
}

}  // namespace lxsim
