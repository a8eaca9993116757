// The IAM clients, access keys and workload identity included, against the
// fake platform: every paged list pages through 2,500 items, the single-page
// list fetches once, every resolver finds a name and every operation is
// waited for to its typed response.
#include <gtest/gtest.h>

#include "sdk/services/clients_test_util.h"

namespace tq::sdk::services {
namespace {

using acceptance::ClientsTest;

TEST_F(ClientsTest, Iam) {
  Counts n = Accept<iam::Services>();
  EXPECT_EQ(n.services, 18);
  EXPECT_EQ(n.resolvers, 3);
  EXPECT_EQ(n.single_page, 1);
  EXPECT_EQ(n.operations, 28);
  EXPECT_EQ(n.paged, 20);
}

}  // namespace
}  // namespace tq::sdk::services
