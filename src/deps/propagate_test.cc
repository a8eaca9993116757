#include "deps/propagate.h"

#include <gtest/gtest.h>

#include "schema/pool.h"

namespace tq::deps {
namespace {

namespace pb = google::protobuf;

std::string Get(const pb::Message& m, const std::string& field) {
  return m.GetReflection()->GetString(m, m.GetDescriptor()->FindFieldByName(field));
}

TEST(PropagateTest, FillsEmptyScopeIds) {
  struct Case {
    std::string name;
    std::string type;
    std::string field;
    std::string preset;      // the request's own value
    std::string profile_id;  // the profile's value
    std::string looked_up;   // what the look-up finds
    std::string want;
    int lookups;
  };
  const Case cases[] = {
      {"folder from the profile", "tarvon.rozuz.compute.v1.ListInstancesRequest", "folder_id", "",
       "tf1prof", "tf1imds", "tf1prof", 0},
      {"folder from the look-up", "tarvon.rozuz.compute.v1.ListInstancesRequest", "folder_id", "",
       "", "tf1imds", "tf1imds", 1},
      {"own folder kept", "tarvon.rozuz.compute.v1.ListInstancesRequest", "folder_id", "mine", "",
       "tf1imds", "mine", 0},
      {"cloud stays empty", "tarvon.rozuz.resourcemanager.v1.ListFoldersRequest", "rozuz_id", "",
       "", "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto msg = schema::NewMessage(c.type);
    ASSERT_NE(msg, nullptr);
    const pb::FieldDescriptor* f = msg->GetDescriptor()->FindFieldByName(c.field);
    msg->GetReflection()->SetString(msg.get(), f, c.preset);
    config::V2Profile profile;
    std::string& slot = c.field == "folder_id" ? profile.folder_id : profile.rozuz_id;
    slot = c.profile_id;
    int lookups = 0;
    ScopeSources s;
    s.profile = &profile;
    auto lookup = [&]() -> lib::errors::Result<std::string> {
      ++lookups;
      slot = c.looked_up;
      return c.looked_up;
    };
    s.resolve_folder_id = lookup;
    s.resolve_rozuz_id = lookup;
    Propagate(msg.get(), s);
    EXPECT_EQ(Get(*msg, c.field), c.want);
    EXPECT_EQ(lookups, c.lookups);
  }
}

}  // namespace
}  // namespace tq::deps
