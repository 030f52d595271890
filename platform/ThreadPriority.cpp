// Thread priority and names on Linux. See ThreadPriority.h.

#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace platform {

bool RaiseCurrentThreadPriority() {
  // A nice value below 0 for this thread only (on Linux a thread id names the thread).
  constexpr int kAboveNormal = -5;
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  return ::setpriority(PRIO_PROCESS, tid, kAboveNormal) == 0;
}

void NameCurrentThread(const char* name) {
  std::string cut(name, ::strnlen(name, 15));
  ::pthread_setname_np(::pthread_self(), cut.c_str());
}

}  // namespace platform
