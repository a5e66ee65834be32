// Writes the man page zav2d(1) on standard output (run by the build).
#include <cstdio>

#include "command_line.hpp"

int main() {
  std::fputs(manPage().c_str(), stdout);
  return 0;
}
