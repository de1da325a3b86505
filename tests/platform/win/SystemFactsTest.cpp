#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>

#include "platform/win/SystemFacts.h"

namespace {

// Holds the calling thread to its first allowed processor for the test's length.
class OneProcessor {
 public:
  OneProcessor() {
    CPU_ZERO(&saved);
    held = sched_getaffinity(0, sizeof saved, &saved) == 0;
    int first = 0;
    while (held && first < CPU_SETSIZE && !CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    held = held && sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessor() {
    if (held) sched_setaffinity(0, sizeof saved, &saved);
  }
  bool held = false;

 private:
  cpu_set_t saved;
};

std::string Threads() {
  const char* value = std::getenv("LP_NUM_THREADS");
  return value ? value : "(unset)";
}

}  // namespace

// A process held to fewer processors than the machine has gives the software rasteriser that many threads; a
// value the user set stays.
TEST(SystemFacts, TheSoftwareRendererGetsAThreadForEachProcessorTheProcessMayUse) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::string kept = before ? before : "";
  {
    OneProcessor one;
    ASSERT_TRUE(one.held);
    EXPECT_EQ(platform::UsableProcessors(), 1);
    unsetenv("LP_NUM_THREADS");
    platform::FitSoftwareRendererToProcessors();
    EXPECT_EQ(Threads(), "1");
    setenv("LP_NUM_THREADS", "3", 1);
    platform::FitSoftwareRendererToProcessors();
    EXPECT_EQ(Threads(), "3");
  }
  EXPECT_GE(platform::UsableProcessors(), 1);
  if (before) setenv("LP_NUM_THREADS", kept.c_str(), 1);
  else unsetenv("LP_NUM_THREADS");
}
