#include "fedcreds/pcsc/scard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace tq::fedcreds::pcsc {
namespace {

// The library finds the service through its socket; pointing it at a path
// where nothing listens is the same as a machine without the service.
TEST(NewClientTest, NoServiceGivesItsReturnCode) {
  ASSERT_EQ(setenv("PCSCLITE_CSOCK_NAME", "/nonexistent/tq-pcscd.comm", 1), 0);
  auto client = NewClient();
  ASSERT_FALSE(client.ok());
  EXPECT_EQ(client.error().Text(),
            "err code 0x8010001d: the Smart card resource manager is not running");
  EXPECT_TRUE(client.error() == ErrorFromCode(0x8010001D));
}

}  // namespace
}  // namespace tq::fedcreds::pcsc
