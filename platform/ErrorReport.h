#pragma once
// The application's one error report: the text always goes to standard error, and also to a
// message box when the program has a window to show it over. A fatal error ends the process.

#include <string>

namespace platform {

enum class Fatal { No, Yes };

// Any thread. Shows text; with Fatal::Yes the process then ends with status 1 (at once, without
// running destructors, since other threads may still hold what they would tear down).
void ShowError(const std::string& text, Fatal fatal);

// The display layer says whether a window exists that a message box may appear over. Any thread.
void SetErrorWindowAvailable(bool available);
bool ErrorWindowAvailable();

}  // namespace platform
