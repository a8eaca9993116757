// Validation of the maintenance requests that the compute maintenance service
// and the change-freeze services send, and the absence of rules in the
// compute package itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/validate/test_util.h"
#include "lib/validate/validator.h"
#include "schema/pool.h"

namespace tq {
namespace {

namespace pb = google::protobuf;
using lib::validate::testing::Case;
using lib::validate::testing::Check;
using lib::validate::testing::CheckUnder;
using lib::validate::testing::Make;
using lib::validate::testing::Rep;
using lib::validate::testing::RunTable;

constexpr char kV2[] = "tarvon.rozuz.maintenance.v2.";
const std::string kRequired = "Field is required";

std::string T(const std::string& name) { return kV2 + name; }

// "x" repeated: n one-byte characters; "é" repeated: n two-byte characters.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

TEST(MaintenanceValidation, CreateChangeFreeze) {
  const std::string times = R"(start_at { seconds: 100 } end_at { seconds: 50 } )";
  RunTable(
      T("CreateChangeFreezeRequest"), "",
      {
          {"", {"resource_id: " + kRequired, "start_at: " + kRequired, "end_at: " + kRequired}},
          // A zero timestamp is set, and the times are not compared.
          {"resource_id: \"r\" start_at {} end_at {}", {}},
          {"resource_id: \"r\" " + times, {}},
          {"resource_id: " + Quoted(Rep("x", 50)) + times, {}},
          {"resource_id: " + Quoted(Rep("\\303\\251", 50)) + times, {}},
          {"resource_id: " + Quoted(Rep("x", 51)) + times,
           {"resource_id: Length must be less than or equal to 50"}},
          {"resource_id: \"r\" reason: " + Quoted(Rep("x", 256)) + times, {}},
          {"resource_id: \"r\" reason: " + Quoted(Rep("x", 257)) + times,
           {"reason: Length must be less than or equal to 256"}},
          {"reason: " + Quoted(Rep("x", 257)),
           {"resource_id: " + kRequired, "start_at: " + kRequired, "end_at: " + kRequired,
            "reason: Length must be less than or equal to 256"}},
      });
}

// A field tree that names only `reason` skips every other field.
TEST(MaintenanceValidation, CreateChangeFreezeUnderAFieldTree) {
  auto empty = Make(T("CreateChangeFreezeRequest"), "");
  EXPECT_THAT(CheckUnder(*empty, {"reason"}), ::testing::IsEmpty());
  auto long_reason = Make(T("CreateChangeFreezeRequest"), "reason: " + Quoted(Rep("x", 257)));
  EXPECT_THAT(CheckUnder(*long_reason, {"reason"}),
              ::testing::ElementsAre("reason: Length must be less than or equal to 256"));
}

TEST(MaintenanceValidation, ChangeFreezeIds) {
  for (const auto& [type, field] : std::vector<std::pair<std::string, std::string>>{
           {"GetChangeFreezeRequest", "change_freeze_id"},
           {"TerminateChangeFreezeRequest", "change_freeze_id"},
           {"GetChangeFreezeLimitsRequest", "resource_id"},
           {"GetMaintenanceRequest", "maintenance_id"},
           {"RescheduleMaintenanceRequest", "maintenance_id"}}) {
    RunTable(T(type), "",
             {
                 {"", {field + ": " + kRequired}},
                 {field + ": \"x\"", {}},
                 {field + ": " + Quoted(Rep("x", 50)), {}},
                 {field + ": " + Quoted(Rep("x", 51)),
                  {field + ": Length must be less than or equal to 50"}},
             });
  }
}

TEST(MaintenanceValidation, ListChangeFreezes) {
  const std::string one = "resource_path { id: \"c\" type: \"t\" } ";
  RunTable(
      T("ListChangeFreezesRequest"), "",
      {
          {"", {"resource_path: Number of elements must be in the range of 1 to 128"}},
          // An entry is not validated itself.
          {"resource_path {}", {}},
          {Rep(one, 128), {}},
          {Rep(one, 129), {"resource_path: Number of elements must be in the range of 1 to 128"}},
          {one + "page_size: 1000", {}},
          {one + "page_size: 0", {}},
          {one + "page_size: -1", {}},
          {one + "page_size: 1001", {"page_size: Value must be less than or equal to 1000"}},
          {one + "page_token: " + Quoted(Rep("x", 500)), {}},
          {one + "page_token: " + Quoted(Rep("x", 501)),
           {"page_token: Length must be less than or equal to 500"}},
          {one + "filter: " + Quoted(Rep("x", 300)), {}},
          {one + "filter: " + Quoted(Rep("x", 301)),
           {"filter: Length must be less than or equal to 300"}},
          {"page_size: 1001 page_token: " + Quoted(Rep("x", 501)) +
               " filter: " + Quoted(Rep("x", 301)),
           {"resource_path: Number of elements must be in the range of 1 to 128",
            "page_size: Value must be less than or equal to 1000",
            "page_token: Length must be less than or equal to 500",
            "filter: Length must be less than or equal to 300"}},
      });
}

TEST(MaintenanceValidation, ListMaintenances) {
  RunTable(T("ListMaintenancesRequest"), "",
           {
               {"", {}},
               {"folder_id: " + Quoted(Rep("x", 50)), {}},
               {"resource_id: " + Quoted(Rep("x", 51)),
                {"resource_id: Length must be less than or equal to 50"}},
               {"order_by: " + Quoted(Rep("x", 100)), {}},
               {"order_by: " + Quoted(Rep("x", 101)),
                {"order_by: Length must be less than or equal to 100"}},
               {"page_size: 1000", {}},
               {"page_size: 0", {}},
               {"page_size: -1", {}},
               {"page_size: 1001", {"page_size: Value must be less than or equal to 1000"}},
               // The group's member comes after every other field, without the
               // group's name in its path.
               {"rozuz_id: " + Quoted(Rep("x", 51)) +
                    " page_size: 1001 page_token: " + Quoted(Rep("x", 501)) +
                    " order_by: " + Quoted(Rep("x", 101)) + " filter: " + Quoted(Rep("x", 301)),
                {"page_size: Value must be less than or equal to 1000",
                 "page_token: Length must be less than or equal to 500",
                 "order_by: Length must be less than or equal to 100",
                 "filter: Length must be less than or equal to 300",
                 "rozuz_id: Length must be less than or equal to 50"}},
           });
}

TEST(MaintenanceValidation, ListMaintenancesUnderAFieldTree) {
  auto m = Make(T("ListMaintenancesRequest"), "rozuz_id: " + Quoted(Rep("x", 51)));
  EXPECT_THAT(CheckUnder(*m, {"filter"}), ::testing::IsEmpty());
  // The group is visited, but the selected member is not named.
  EXPECT_THAT(CheckUnder(*m, {"folder_id"}), ::testing::IsEmpty());
  EXPECT_THAT(CheckUnder(*m, {"rozuz_id"}),
              ::testing::ElementsAre("rozuz_id: Length must be less than or equal to 50"));
}

TEST(MaintenanceValidation, RescheduleTypeAndTimeCarryNoRule) {
  RunTable(T("RescheduleMaintenanceRequest"), "maintenance_id: \"m\"",
           {
               {"", {}},
               {"reschedule_type: SPECIFIC_TIME", {}},
               {"reschedule_type: 9", {}},
               {"reschedule_type: SPECIFIC_TIME scheduled_at { seconds: 1 }", {}},
           });
}

// The compute package and the maintenance responses carry no rule at all.
TEST(MaintenanceValidation, TypesWithRules) {
  std::vector<std::string> with_rules;
  for (const std::string& name : schema::AllFileNames()) {
    bool compute = name.rfind("tarvon/rozuz/compute/v1/", 0) == 0 &&
                   name.find("/instancegroup/") == std::string::npos;
    bool maintenance = name.rfind("tarvon/rozuz/maintenance/v2/", 0) == 0;
    if (!compute && !maintenance) continue;
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(name);
    ASSERT_NE(f, nullptr) << name;
    for (int i = 0; i < f->message_type_count(); ++i) {
      const pb::Descriptor* d = f->message_type(i);
      EXPECT_EQ(lib::validate::RuleError(d), "") << d->full_name();
      if (lib::validate::HasRules(d)) with_rules.push_back(d->full_name());
    }
  }
  EXPECT_THAT(with_rules, ::testing::UnorderedElementsAre(
                              T("CreateChangeFreezeRequest"), T("GetChangeFreezeRequest"),
                              T("ListChangeFreezesRequest"), T("TerminateChangeFreezeRequest"),
                              T("GetChangeFreezeLimitsRequest"), T("ListMaintenancesRequest"),
                              T("GetMaintenanceRequest"), T("RescheduleMaintenanceRequest")));
}

}  // namespace
}  // namespace tq
