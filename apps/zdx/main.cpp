// zdx: the command line of Tessen ZDX.
#include <fmt/format.h>

#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      fmt::print("zdx {}\n", ZDX_VERSION);
      return 0;
    }
  }
  fmt::print(stderr, "usage: zdx --version\n");
  return 2;
}
