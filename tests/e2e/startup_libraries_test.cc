// The shared libraries tq asks the loader for at start-up. Each one costs every run its
// relocation work; the heavy ones are linked in or opened on first use instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

std::set<std::string> NeededLibraries(const std::string& binary) {
  std::set<std::string> needed;
  FILE* pipe = ::popen(("readelf -d '" + binary + "'").c_str(), "r");
  if (!pipe) return needed;
  char line[1024];
  while (std::fgets(line, sizeof(line), pipe)) {
    std::string text(line);
    if (text.find("(NEEDED)") == std::string::npos) continue;
    size_t open = text.find('[');
    size_t close = text.find(']', open);
    if (open != std::string::npos && close != std::string::npos) {
      needed.insert(text.substr(open + 1, close - open - 1));
    }
  }
  ::pclose(pipe);
  return needed;
}

TEST(StartupLibrariesTest, HeavyLibrariesAreNotLoadedAtStart) {
  const std::set<std::string> needed = NeededLibraries(TQ_BIN);
  ASSERT_FALSE(needed.empty()) << "readelf printed no NEEDED entries for " << TQ_BIN;
  for (const std::string& library : needed) {
    for (const char* heavy : {"libgrpc", "libgpr", "libabsl", "libupb", "libre2", "libcares",
                              "libcurl", "libarchive", "libcpp-httplib", "libyaml-cpp",
                              "libstdc++", "libssl", "libcrypto", "libprotobuf"}) {
      EXPECT_NE(library.rfind(heavy, 0), 0u) << library;
    }
  }
}

}  // namespace
