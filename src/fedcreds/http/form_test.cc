#include "fedcreds/http/form.h"

#include <gtest/gtest.h>

#include "fedcreds/http/http.h"

namespace tq::fedcreds::http {
namespace {

TEST(FormTest, EncodeValuesLikeGo) {
  Values v{{"scope", {"openid offline_access"}},
           {"redirect_uri", {"http://127.0.0.1:5/auth/callback"}},
           {"a", {"x~y.z-_", "2"}}};
  EXPECT_EQ(EncodeValues(v),
            "a=x~y.z-_&a=2&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fauth%2Fcallback&"
            "scope=openid+offline_access");
  EXPECT_EQ(PathEscape("a b/c"), "a%20b%2Fc");
}

TEST(FormTest, ParseQuery) {
  Values v = ParseQuery("state=a&state=b&code=x+y%2Fz&empty=&flag");
  EXPECT_EQ(v["state"], (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(v["code"], (std::vector<std::string>{"x y/z"}));
  EXPECT_EQ(v["empty"], (std::vector<std::string>{""}));
  EXPECT_EQ(v["flag"], (std::vector<std::string>{""}));
}

TEST(FormTest, Base64Url) {
  struct Case {
    std::string in, out;
  } cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff", "-_8"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64UrlNoPad(c.in), c.out);
    EXPECT_EQ(Base64UrlDecode(c.out), c.in);
  }
}

TEST(HttpTest, RequestHeadersAndPath) {
  Request r;
  r.url = "https://h:1/oauth/token?x=1";
  r.SetHeader("DPoP", "a");
  r.SetHeader("dpop", "b");
  EXPECT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.Header("DPOP"), "b");
  EXPECT_EQ(r.Path(), "/oauth/token");
  EXPECT_EQ(StatusText(404), "404 Not Found");
  EXPECT_EQ(StatusText(599), "599");
}

}  // namespace
}  // namespace tq::fedcreds::http
