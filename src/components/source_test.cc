#include "components/source.h"

#include <gtest/gtest.h>

#include "components/http_get.h"

namespace tq::components {
namespace {

TEST(SourceTest, OnlyHttpsOrLoopbackHttp) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://storage.rozuz.tarvon.example/tq", true},
      {"HTTPS://storage.example/tq", true},
      {"http://127.0.0.1:8080", true},
      {"http://127.1.2.3/x", true},
      {"http://localhost:9/x", true},
      {"http://[::1]:9/x", true},
      {"http://user@127.0.0.1/x", true},
      {"http://storage.example/tq", false},
      {"http://127.0.0.1.attacker.example/tq", false},
      {"http://attacker.example@evil/127.0.0.1", false},
      {"http://10.0.0.1/tq", false},
      {"ftp://127.0.0.1/tq", false},
      {"file:///tmp/tq", false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!CheckSource(c.url), c.allowed) << c.url;
  }
  EXPECT_EQ(CheckSource("http://storage.example/tq").Text(),
            "refusing update source \"http://storage.example/tq\": only https addresses are "
            "allowed (plain http only to the loopback interface)");
}

TEST(SourceTest, HttpGetRefusesPlainHttpBeforeConnecting) {
  auto response = HttpGet(framework::Context::Background(), "http://release.example/x",
                          GetOptions(), HeadFunc(), BodyFunc());
  ASSERT_FALSE(response.ok());
  EXPECT_NE(response.error().Text().find("refusing update source"), std::string::npos);
}

}  // namespace
}  // namespace tq::components
