#pragma once
// The small game the stand-in emulator runs for a NAMEFILE: a start screen (the game's title,
// a "1 PLAYER" and a "2 PLAYERS" plaque, the coin prompt and the credit count), a play screen
// (ships, invaders, score, lives) and a game-over screen that leads back to the start screen.
// Colours and timings are drawn from the name, so every game looks a little different and its
// recognition set-up is its own.
//
// The game keeps its own coin count from the key masks it receives, as an arcade board does:
// a coin is the press of bit 0; a start (bit 1 player 1, bit 13 player 2) with a coin in the
// game takes it and starts that player.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace lxsim {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 224;

struct GameOptions {
  int gameSeconds = 60;  // a game ends after this long even with lives left
  int lives = 3;         // per player who starts
};

enum class Screen { Start, Play, GameOver };
const char* ScreenName(Screen s);

struct Point {
  int x = 0, y = 0;
};

class Game final {
 public:
  static constexpr int kGameOverMs = 3000;

  Game(std::string nameFile, GameOptions options);

  // A key mask as received (inputs held). Returns the players whose start it took, in order.
  std::vector<int> KeyMask(std::uint32_t mask);
  // Moves the game on by ms milliseconds.
  void Advance(int ms);
  // The game's picture, without anything drawn over it.
  platform::Bitmap Picture() const;

  Screen CurrentScreen() const { return screen_; }
  int Credits() const { return credits_; }
  int Lives() const { return lives_; }
  int Score() const { return score_; }
  bool Playing(int player) const { return player == 1 ? p1_ : p2_; }
  bool LeaveRequested() const { return leave_; }
  const std::string& Title() const { return title_; }

  // Where an operator clicks on the start screen, drawn at 0,0 of the view panel, to place
  // regions 1 to 7: three on each plaque and one on the first letter of the title. Every spot
  // covers only pixels that never change while the start screen shows.
  std::array<Point, 7> RecognitionSpots() const;

 private:
  void StartPlay();
  void DrawStart(platform::Bitmap& b) const;
  void DrawPlay(platform::Bitmap& b) const;
  void DrawGameOver(platform::Bitmap& b) const;
  int TitleLeft() const;

  std::string title_;
  GameOptions options_;
  std::uint32_t seed_ = 0;
  platform::Colour background_, accent_, titleColour_, shipColour_;

  Screen screen_ = Screen::Start;
  int credits_ = 0;
  bool p1_ = false, p2_ = false;
  bool leave_ = false;
  std::uint32_t previous_mask_ = 0;
  std::uint32_t held_ = 0;

  int clock_ms_ = 0;   // time since the program started
  int screen_ms_ = 0;  // time on the current screen
  int next_life_loss_ = 0;
  int lives_ = 0;
  int lives_lost_ = 0;
  int score_ = 0;
  std::array<int, 2> ship_x_{100, 220};
  struct Shot {
    int x, y;
  };
  std::vector<Shot> shots_;
};

}  // namespace lxsim
