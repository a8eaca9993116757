// Process entry of tq.
#include <cstdio>
#include <cstring>

namespace {

constexpr const char kVersion[] = "1.52.0";

constexpr const char kUsage[] =
    "Usage:\n"
    "  tq [command]\n"
    "\n"
    "Flags:\n"
    "  -h, --help      help for tq\n"
    "  -v, --version   version for tq\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "version") == 0 || std::strcmp(argv[1], "--version") == 0 ||
                    std::strcmp(argv[1], "-v") == 0)) {
    std::printf("Tarvon Rozuz CLI %s linux/amd64\n", kVersion);
    return 0;
  }
  std::fputs(kUsage, stdout);
  return argc >= 2 && std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0 ? 1
                                                                                               : 0;
}
