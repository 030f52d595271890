#pragma once
// The stand-in emulator's run: the emulator's side of every channel to the front-end.
//   - binds the mailslots MAMEKEY, MAMEINP and MAMEDLG and takes every record that arrives;
//   - reports loading progress, then asks for the capture (WM_GAMEKEY 200), to "TDbgFrm";
//   - runs the game of NAMEFILE on the key masks it receives and reports each player start
//     (WM_EMULATOREVENT 2000 / 2001);
//   - writes the patches of the captured regions into "SHM" on every frame;
//   - draws the overlay texts over its picture (in its window, when it has one);
//   - ends on a key mask with bit 23, a termination signal or its window closing, and reports
//     1000/1000 whichever way it ends.
// Every record received and every event is logged, one line each, when a log file is given.

#include <string>

#include "tools/lx-sim/Game.h"

namespace lxsim {

struct SimOptions {
  std::string nameFile;
  bool headless = true;
  std::string logPath;      // empty: no log
  std::string picturePath;  // empty: none; else the shown picture, as BMP, about once a second
  int loadMs = 2000;        // how long loading takes
  GameOptions game;
};

// Runs until the game ends; the process exit status.
int RunSim(const SimOptions& options);
// Tells the front-end that the emulator has ended (1000/1000), for a run that cannot start.
void ReportEnd();

}  // namespace lxsim
