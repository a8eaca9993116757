// Golden files of the framework's tests: testdata/<name>; TQ_UPDATE_GOLDEN=1 rewrites them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace tq::framework::testing {

inline void ExpectGolden(const std::string& name, const std::string& got) {
  const std::string path = "testdata/" + name;
  if (const char* update = std::getenv("TQ_UPDATE_GOLDEN"); update != nullptr && *update != 0) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file " << path;
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "golden file " << path;
}

}  // namespace tq::framework::testing
