#include "sdk/credentials/log_adapter.h"

#include <gtest/gtest.h>

#include "lib/log/core.h"
#include "lib/log/test_writer.h"
#include "sdk/credentials/metadata_service.h"

namespace tq::sdk::credentials {
namespace {

namespace log = lib::log;

TEST(LogAdapterTest, WritesThroughTheStructuredLoggerAtItsLevel) {
  auto out = std::make_shared<log::StringWriter>();
  log::EncoderConfig config;
  config.message_key = "m";
  config.level_key = "l";
  auto adapter =
      LogAdapter(log::Logger(log::NewCore(log::NewJsonEncoder(config), out, log::Level::kInfo)));
  EXPECT_FALSE(adapter->Enabled(LogLevel::kDebug));
  EXPECT_TRUE(adapter->Enabled(LogLevel::kInfo));
  EXPECT_TRUE(adapter->Enabled(LogLevel::kError));
  adapter->Log(LogLevel::kWarn, "Token refreshed", {{"expiresAt", "soon"}, {"n", "1"}});
  EXPECT_EQ(out->Text(), R"({"l":"warn","m":"Token refreshed","expiresAt":"soon","n":"1"})"
                         "\n");

  // The metadata provider logs through it once injected.
  out->Clear();
  auto provider = MetadataServiceCredentialProvider::Create("127.0.0.1:1", {});
  provider->InjectLogger(adapter);
  provider->Stop();
  EXPECT_NE(out->Text().find("Token refresh loop stopped"), std::string::npos) << out->Text();
}

TEST(LogAdapterTest, DiscardingLoggerEnablesNothing) {
  auto adapter = LogAdapter(log::Logger());
  EXPECT_FALSE(adapter->Enabled(LogLevel::kError));
  adapter->Log(LogLevel::kError, "dropped", {});
}

}  // namespace
}  // namespace tq::sdk::credentials
