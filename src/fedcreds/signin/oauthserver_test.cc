#include "fedcreds/signin/oauthserver.h"

#include <gtest/gtest.h>

#include "fedcreds/signin/test_env.h"

namespace tq::fedcreds::signin {
namespace {

using OAuthServerTest = FakeServiceTest;

TEST_F(OAuthServerTest, RetrieveSubjectId) {
  auto sub = RetrieveSubjectId(base::Context::Background(), "tok", server_.endpoint());
  ASSERT_TRUE(sub.ok()) << sub.error();
  EXPECT_EQ(*sub, "subject-1");
  auto req = server_.Requests("/oauth/userinfo").at(0);
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.Header("Authorization"), "Bearer tok");
  EXPECT_EQ(req.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(req.body, "");
}

TEST_F(OAuthServerTest, Failures) {
  struct Case {
    int status;
    std::string body;
    std::string error;
  } cases[] = {
      {403, "",
       "status code of http response is not 200 OK, but 403 Forbidden: userinfo is unavailable"},
      // A proxy's error page: the status still shows.
      {502, "<html>bad gateway</html>",
       "status code of http response is not 200 OK, but 502 Bad Gateway: "},
      {200, "not json", "invalid character in JSON answer"},
  };
  for (const auto& c : cases) {
    server_.options().userinfo_status = c.status;
    server_.options().userinfo_body = c.body;
    auto sub = RetrieveSubjectId(base::Context::Background(), "tok", server_.endpoint());
    ASSERT_FALSE(sub.ok()) << c.status;
    EXPECT_EQ(sub.error().Text(), c.error);
  }
}

}  // namespace
}  // namespace tq::fedcreds::signin
