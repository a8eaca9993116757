// The compute clients against the fake platform: every paged list pages
// through 2,500 items, every resolver finds a name and every operation is
// waited for to its typed response.
#include <gtest/gtest.h>

#include "sdk/services/clients_test_util.h"

namespace tq::sdk::services {
namespace {

using acceptance::ClientsTest;

TEST_F(ClientsTest, Compute) {
  Counts n = Accept<compute::Services>();
  EXPECT_EQ(n.services, 16);
  EXPECT_EQ(n.resolvers, 12);
  EXPECT_EQ(n.single_page, 0);
  EXPECT_EQ(n.operations, 97);
  EXPECT_EQ(n.paged, 48);
}

}  // namespace
}  // namespace tq::sdk::services
