// The resource-manager and quota-manager clients against the fake platform:
// every paged list pages through 2,500 items, the folder resolver finds a
// name and every operation is waited for to its typed response.
#include <gtest/gtest.h>

#include "sdk/services/clients_test_util.h"

namespace tq::sdk::services {
namespace {

using acceptance::ClientsTest;

TEST_F(ClientsTest, ResourceManager) {
  Counts n = Accept<resourcemanager::Services>();
  EXPECT_EQ(n.services, 2);
  EXPECT_EQ(n.resolvers, 1);
  EXPECT_EQ(n.paged, 8);
  EXPECT_EQ(n.operations, 16);
}

TEST_F(ClientsTest, QuotaManager) {
  Counts n = Accept<quotamanager::Services>();
  EXPECT_EQ(n.services, 2);
  EXPECT_EQ(n.resolvers, 0);
  EXPECT_EQ(n.paged, 2);
  EXPECT_EQ(n.operations, 2);
}

}  // namespace
}  // namespace tq::sdk::services
