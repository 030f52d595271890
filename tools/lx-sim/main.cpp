// lx-sim: a stand-in for the cabinet's emulator. The front-end starts it as C:\LX\lx.exe with
// the emulator's command line; it runs a small game for the NAMEFILE given last and speaks the
// emulator's side of every channel (see Sim.h). A second mode writes the recognition files of
// its games, made with the game configuration tool from each game's start screen.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emulink/GameName.h"
#include "platform/Paths.h"
#include "tools/lx-sim/Recognition.h"
#include "tools/lx-sim/Sim.h"

namespace {

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr,
               "lx-sim: %s\n"
               "usage: lx-sim [--headless] [--log FILE] [--picture FILE.bmp] [--load-ms N]\n"
               "              [--game-seconds N] [--lives N] [emulator options] NAMEFILE\n"
               "       lx-sim --make-recognition FOLDER [--startup-seconds N] NAMEFILE...\n"
               "Environment: LX_SIM_LOG, LX_SIM_PICTURE, LX_SIM_LOAD_MS, LX_SIM_GAME_SECONDS, "
               "LX_SIM_LIVES,\n"
               "LX_SIM_HEADLESS=1, LUDRIX_ROOT, LUDRIX_RUNTIME.\n",
               why.c_str());
  std::exit(2);
}

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

int Number(const std::string& what, const std::string& text, int min) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < min || v > 1000000)
    Usage("bad number for " + what + ": " + text);
  return static_cast<int>(v);
}

// Emulator options that take a value; every other single-dash option is a switch.
bool TakesValue(const std::string& option) {
  for (const char* o :
       {"-sr", "-samplerate", "-resolution", "-rompath", "-inipath", "-cfg_directory"})
    if (option == o) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetRoots(platform::RootsFromEnvironment());
  lxsim::SimOptions o;
  o.headless = Env("DISPLAY") == nullptr && Env("WAYLAND_DISPLAY") == nullptr;
  if (const char* v = Env("LX_SIM_HEADLESS")) o.headless = o.headless || std::strcmp(v, "0") != 0;
  if (const char* v = Env("LX_SIM_LOG")) o.logPath = v;
  if (const char* v = Env("LX_SIM_PICTURE")) o.picturePath = v;
  if (const char* v = Env("LX_SIM_LOAD_MS")) o.loadMs = Number("LX_SIM_LOAD_MS", v, 0);
  if (const char* v = Env("LX_SIM_GAME_SECONDS"))
    o.game.gameSeconds = Number("LX_SIM_GAME_SECONDS", v, 1);
  if (const char* v = Env("LX_SIM_LIVES")) o.game.lives = Number("LX_SIM_LIVES", v, 1);

  std::string recognitionFolder;
  int startUpSeconds = 10;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage("missing value for " + a);
      return argv[++i];
    };
    if (a == "--headless")
      o.headless = true;
    else if (a == "--log")
      o.logPath = value();
    else if (a == "--picture")
      o.picturePath = value();
    else if (a == "--load-ms")
      o.loadMs = Number(a, value(), 0);
    else if (a == "--game-seconds")
      o.game.gameSeconds = Number(a, value(), 1);
    else if (a == "--lives")
      o.game.lives = Number(a, value(), 1);
    else if (a == "--make-recognition")
      recognitionFolder = value();
    else if (a == "--startup-seconds")
      startUpSeconds = Number(a, value(), 0);
    else if (a == "--help")
      Usage("help");
    else if (a.rfind("--", 0) == 0)
      Usage("unknown option " + a);
    else if (a.rfind("-", 0) == 0) {
      if (TakesValue(a)) value();  // the emulator's own options mean nothing to the stand-in
    } else {
      names.push_back(a);
    }
  }
  for (const std::string& n : names) {
    if (emulink::IsPlainGameName(n)) continue;
    // Started as the emulator, it still says that it has ended.
    if (recognitionFolder.empty()) lxsim::ReportEnd();
    Usage("not a game name: " + n);
  }

  if (!recognitionFolder.empty()) {
    if (names.empty()) Usage("no game named");
    try {
      for (const std::string& n : names)
        lxsim::WriteRecognition(recognitionFolder, n, startUpSeconds);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "lx-sim: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  if (names.size() != 1) {
    lxsim::ReportEnd();
    Usage("exactly one game name expected");
  }
  o.nameFile = names.front();
  return lxsim::RunSim(o);
}
