// Veltra, the desktop application. Until the shell lands it only reports its version.
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::printf("Veltra %s\n", VELTRA_VERSION);
    return 0;
  }
  std::fprintf(stderr, "Veltra: the desktop window is not available yet; try --version\n");
  return 2;
}
