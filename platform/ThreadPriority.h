#pragma once
// Scheduling wishes of worker threads. Raising a thread above normal needs a privilege most
// users lack; the callers go on at normal priority when it is refused.

namespace platform {

// Asks for above-normal priority for the calling thread; false when the system refuses.
bool RaiseCurrentThreadPriority();
// Names the calling thread for debuggers and ps (up to 15 characters are kept).
void NameCurrentThread(const char* name);

}  // namespace platform
