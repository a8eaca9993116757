// The agent protocol through the built program: one JSON request on standard input, one JSON
// document on standard output.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "e2e_util.h"

namespace {

using tq::e2e::Outcome;
using tq::e2e::TempDir;

Outcome Agent(const TempDir& home, const std::string& request) {
  const std::string input = home.path() + "/request.json";
  std::ofstream(input) << request;
  return tq::e2e::Spawn({TQ_BIN, "--agent"},
                        {"PATH=/usr/bin:/bin", "HOME=" + home.path(),
                         "TQ_METADATA_ADDR=127.0.0.1:1"},
                        input);
}

TEST(AgentE2E, DiscoverDescribeRunAndRefuse) {
  TempDir home;
  Outcome discover = Agent(home, R"({"version":1,"action":"discover","command":["compute"]})");
  EXPECT_EQ(discover.code, 0) << discover.err;
  auto doc = nlohmann::json::parse(discover.out);
  EXPECT_EQ(doc["ok"], true);
  EXPECT_NE(std::find(doc["data"]["commands"].begin(), doc["data"]["commands"].end(), "instance"),
            doc["data"]["commands"].end())
      << discover.out;
  EXPECT_EQ(discover.out.back(), '\n');
  EXPECT_EQ(discover.out.find('\n'), discover.out.size() - 1) << "one line";

  Outcome describe =
      Agent(home, R"({"version":1,"action":"describe","command":["compute","instance","get"]})");
  EXPECT_EQ(describe.code, 0) << describe.err;
  doc = nlohmann::json::parse(describe.out);
  EXPECT_EQ(doc["ok"], true);
  EXPECT_TRUE(doc["data"].contains("cli_input_schema")) << describe.out;

  Outcome run = Agent(home, R"({"version":1,"action":"run","command":["version"]})");
  EXPECT_EQ(run.code, 0) << run.err;
  doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc["ok"], true);
  EXPECT_EQ(doc["data"], "Tarvon Rozuz CLI 1.52.0 linux/amd64\n");

  Outcome refused = Agent(home, R"({"version":2})");
  EXPECT_EQ(refused.code, 1);
  doc = nlohmann::json::parse(refused.out);
  EXPECT_EQ(doc["error"]["code"], "UNSUPPORTED_VERSION");
  EXPECT_EQ(doc["error"]["path"], "/version");
}

}  // namespace
