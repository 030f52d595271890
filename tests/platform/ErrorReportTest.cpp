/*
 * Checks that ShowError writes its text plus one newline to standard error when no error window is
 * available. A fatal error exits with status 1 after printing exactly that line.
 */
#include "platform/ErrorReport.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ErrorReportTest, TextAlwaysGoesToStandardError) {
  SetErrorWindowAvailable(false);
  ::testing::internal::CaptureStderr();
  ShowError("Unable to write to C:\\WINDOWS\\CALC.INI", Fatal::No);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unable to write to C:\\WINDOWS\\CALC.INI\n");
}

TEST(ErrorReportTest, FatalErrorEndsTheProcessWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetErrorWindowAvailable(false);
  EXPECT_EXIT(ShowError("Serial port COM2 not found", Fatal::Yes), ::testing::ExitedWithCode(1),
              "^Serial port COM2 not found\n$");
}

}  // namespace
}  // namespace platform
