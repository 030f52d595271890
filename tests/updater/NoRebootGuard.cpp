// No test may restart the machine, and the tests run as a user who could. Every request in this
// program that no test has routed elsewhere goes to a command that refuses it.

#include <stdlib.h>

#include "platform/Reboot.h"

namespace {

const bool kGuarded = [] {
  const char* set = ::getenv(platform::kRebootCommandVariable);
  if (set == nullptr || *set == '\0') ::setenv(platform::kRebootCommandVariable, "exit 1", 1);
  return true;
}();

}  // namespace
