#include "parallel/memory.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace zav {
namespace {

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // (their shadow memory needs terabytes)
// A limit of address space lowers what the process may take to what the
// limit leaves beside its present size (in a child, so that the limit stays
// there).
TEST(Memory, AnAddressSpaceLimitBoundsTheAvailableMemory) {
  ASSERT_GT(availableMemory(), 0);  // /proc/meminfo is readable here
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The limit: the present size and 256 MiB.
    std::ifstream status("/proc/self/status");
    std::string line;
    long long kib = -1;
    while (std::getline(status, line)) {
      if (line.rfind("VmSize:", 0) == 0) kib = std::stoll(line.substr(7));
    }
    constexpr long long kRoom = 256LL << 20;
    rlimit rl{};
    getrlimit(RLIMIT_AS, &rl);
    rl.rlim_cur = static_cast<rlim_t>(kib * 1024 + kRoom);
    if (kib < 0 || setrlimit(RLIMIT_AS, &rl) != 0) _exit(2);
    const long long room = availableMemory();
    _exit(room > kRoom / 2 && room <= kRoom ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace zav
