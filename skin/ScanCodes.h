#pragma once
// PC keyboard scan codes of set 1 for SDL keys, as the virtual control panel expects them:
// the plain code for ordinary keys, and 0x80 plus the code for the extended (E0-prefixed) keys
// such as the cursor keys (up 200, down 208, left 203, right 205).

#include <SDL_scancode.h>

namespace skin {

// The set-1 code of an SDL key, or 0 for keys that have none.
int Set1ScanCode(SDL_Scancode key);

}  // namespace skin
