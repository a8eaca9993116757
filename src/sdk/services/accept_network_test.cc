// The VPC, private-endpoint and DNS clients against the fake platform: every
// paged list pages through 2,500 items, the single-page list fetches once,
// every resolver finds a name and every operation is waited for to its typed
// response.
#include <gtest/gtest.h>

#include "sdk/services/clients_test_util.h"

namespace tq::sdk::services {
namespace {

using acceptance::ClientsTest;

TEST_F(ClientsTest, Vpc) {
  Counts n = Accept<vpc::Services>();
  EXPECT_EQ(n.services, 7);
  EXPECT_EQ(n.resolvers, 3);
  EXPECT_EQ(n.single_page, 1);
  EXPECT_EQ(n.operations, 32);
  EXPECT_EQ(n.paged, 19);
}

TEST_F(ClientsTest, Dns) {
  Counts n = Accept<dns::Services>();
  EXPECT_EQ(n.services, 3);
  EXPECT_EQ(n.resolvers, 3);
  EXPECT_EQ(n.paged, 10);
  EXPECT_EQ(n.operations, 20);
}

}  // namespace
}  // namespace tq::sdk::services
