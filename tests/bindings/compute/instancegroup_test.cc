// The instance-group package: its two files and service, the rules of the
// group, its policies, template and specs, and the masking of template
// metadata in the group, the requests and the list responses.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/mask/masker.h"
#include "lib/validate/test_util.h"
#include "schema/options.h"
#include "schema/pool.h"
#include "tarvon/rozuz/api/tools/options.pb.h"

namespace tq {
namespace {

namespace pb = google::protobuf;
using lib::validate::testing::Check;
using lib::validate::testing::CheckUnder;
using lib::validate::testing::Make;
using lib::validate::testing::Rep;
using lib::validate::testing::RunTable;

constexpr char kPackage[] = "tarvon.rozuz.compute.v1.instancegroup";
const std::string kRequired = "Field is required";
const std::string kOneOf = "One of the options must be selected";
const std::string kNamePattern =
    "Field does not match the pattern /|[a-z]([-a-z0-9]{0,61}[a-z0-9])?/";
const std::string kLabelPattern = "Field does not match the pattern /[-_./\\@0-9a-z]*/";
const std::string kKeyPattern = "Field does not match the pattern /[a-zA-Z0-9._-]*/";
const std::string kDevicePattern = "Field does not match the pattern /|[a-z][-_0-9a-z]{0,19}/";
const std::string kIdPattern = "Field does not match the pattern /[-a-zA-Z0-9._{}]*/";
const std::string kAddressPattern = "Field does not match the pattern /[-a-zA-Z0-9._{}:]*/";
const std::string kMetricPattern =
    "Field does not match the pattern /[a-zA-Z0-9./@_][ 0-9a-zA-Z./@_,:;()\\[\\]<>-]{0,198}/";

std::string T(const std::string& name) { return std::string(kPackage) + "." + name; }
std::string Q(const std::string& s) { return "\"" + s + "\""; }

int CountMessages(const pb::Descriptor* d) {
  int n = 1;
  for (int i = 0; i < d->nested_type_count(); ++i) n += CountMessages(d->nested_type(i));
  return n;
}

int CountEnums(const pb::Descriptor* d) {
  int n = d->enum_type_count();
  for (int i = 0; i < d->nested_type_count(); ++i) n += CountEnums(d->nested_type(i));
  return n;
}

TEST(InstanceGroupSchema, Files) {
  struct Case {
    std::string file;
    int enums, messages, services;
  } cases[] = {
      {"instance_group.proto", 14, 50, 0},
      {"instance_group_service.proto", 1, 39, 1},
      {"package_options.proto", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const pb::FileDescriptor* f =
        schema::Pool()->FindFileByName("tarvon/rozuz/compute/v1/instancegroup/" + c.file);
    ASSERT_NE(f, nullptr) << c.file;
    int enums = f->enum_type_count(), messages = 0;
    for (int i = 0; i < f->message_type_count(); ++i) {
      messages += CountMessages(f->message_type(i));
      enums += CountEnums(f->message_type(i));
    }
    EXPECT_EQ(enums, c.enums) << c.file;
    EXPECT_EQ(messages, c.messages) << c.file;
    EXPECT_EQ(f->service_count(), c.services) << c.file;
  }
  const pb::FileDescriptor* options =
      schema::Pool()->FindFileByName("tarvon/rozuz/compute/v1/instancegroup/package_options.proto");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(schema::ApiEndpointOf(options), "compute");
  EXPECT_TRUE(
      options->options().GetExtension(tarvon::rozuz::api::tools::file).lint_skip().java_package());
}

TEST(InstanceGroupSchema, ServiceAndOperationTypes) {
  // RPC -> metadata, response ("" when the RPC returns no operation).
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> want = {
      {"Get", {"", ""}},
      {"List", {"", ""}},
      {"Create", {"CreateInstanceGroupMetadata", "InstanceGroup"}},
      {"CreateFromYaml", {"CreateInstanceGroupMetadata", "InstanceGroup"}},
      {"Update", {"UpdateInstanceGroupMetadata", "InstanceGroup"}},
      {"UpdateFromYaml", {"UpdateInstanceGroupMetadata", "InstanceGroup"}},
      {"Delete", {"DeleteInstanceGroupMetadata", "google.protobuf.Empty"}},
      {"Start", {"StartInstanceGroupMetadata", "InstanceGroup"}},
      {"Stop", {"StopInstanceGroupMetadata", "InstanceGroup"}},
      {"RollingRestart", {"RollingRestartMetadata", "InstanceGroup"}},
      {"RollingRecreate", {"RollingRecreateMetadata", "InstanceGroup"}},
      {"ListInstances", {"", ""}},
      {"DeleteInstances", {"DeleteInstancesMetadata", "InstanceGroup"}},
      {"StopInstances", {"StopInstancesMetadata", "InstanceGroup"}},
      {"ResumeProcesses", {"ResumeInstanceGroupProcessMetadata", "InstanceGroup"}},
      {"PauseProcesses", {"PauseInstanceGroupProcessMetadata", "InstanceGroup"}},
      {"DisableZones", {"DisableZonesMetadata", "InstanceGroup"}},
      {"EnableZones", {"EnableZonesMetadata", "InstanceGroup"}},
      {"ListOperations", {"", ""}},
      {"ListLogRecords", {"", ""}},
      {"ListAccessBindings", {"", ""}},
      {"SetAccessBindings",
       {"tarvon.rozuz.access.SetAccessBindingsMetadata", "google.protobuf.Empty"}},
      {"UpdateAccessBindings",
       {"tarvon.rozuz.access.UpdateAccessBindingsMetadata", "google.protobuf.Empty"}},
  };
  const pb::ServiceDescriptor* s = schema::Pool()->FindServiceByName(T("InstanceGroupService"));
  ASSERT_NE(s, nullptr);
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> have;
  for (int i = 0; i < s->method_count(); ++i) {
    schema::OperationTypes t;
    if (!schema::GetOperationTypes(s->method(i), &t)) {
      have.push_back({s->method(i)->name(), {"", ""}});
      continue;
    }
    auto name = [](const pb::Descriptor* d) {
      if (d == nullptr) return std::string("?");
      std::string n = d->full_name(), prefix = std::string(kPackage) + ".";
      return n.rfind(prefix, 0) == 0 ? n.substr(prefix.size()) : n;
    };
    have.push_back({s->method(i)->name(), {name(t.metadata), name(t.response)}});
  }
  EXPECT_EQ(have, want);

  namespace tools = tarvon::rozuz::api::tools;
  auto skip = [&](const std::string& rpc) {
    return s->FindMethodByName(rpc)->options().GetExtension(tools::method).lint_skip();
  };
  EXPECT_TRUE(skip("Stop").http_query_parameters());
  EXPECT_TRUE(skip("DeleteInstances").http_verb());
  EXPECT_TRUE(skip("UpdateAccessBindings").http_verb());
  EXPECT_FALSE(skip("Start").http_query_parameters());
  const pb::EnumDescriptor* view = schema::Pool()->FindEnumTypeByName(T("InstanceGroupView"));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->options().GetExtension(tools::enumeration).lint_skip().unspecified_value());
  EXPECT_EQ(schema::EnumName(view, 2), "2");
  EXPECT_EQ(schema::EnumName(view, 0), "BASIC");
}

// Every enum of the package, values in declaration order.
TEST(InstanceGroupSchema, EnumValues) {
  const std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>> want = {
      {"IpVersion", {{0, "IP_VERSION_UNSPECIFIED"}, {1, "IPV4"}, {2, "IPV6"}}},
      {"MetadataOption", {{0, "METADATA_OPTION_UNSPECIFIED"}, {1, "ENABLED"}, {2, "DISABLED"}}},
      {"InstanceGroup.Status",
       {{0, "STATUS_UNSPECIFIED"},
        {1, "STARTING"},
        {2, "ACTIVE"},
        {3, "STOPPING"},
        {4, "STOPPED"},
        {5, "DELETING"},
        {6, "PAUSED"}}},
      {"ScalePolicy.AutoScale.AutoScaleType",
       {{0, "AUTO_SCALE_TYPE_UNSPECIFIED"}, {1, "ZONAL"}, {2, "REGIONAL"}}},
      {"ScalePolicy.CustomRule.RuleType",
       {{0, "RULE_TYPE_UNSPECIFIED"}, {1, "UTILIZATION"}, {2, "WORKLOAD"}}},
      {"ScalePolicy.CustomRule.MetricType",
       {{0, "METRIC_TYPE_UNSPECIFIED"}, {1, "GAUGE"}, {2, "COUNTER"}}},
      {"DeployPolicy.Strategy",
       {{0, "STRATEGY_UNSPECIFIED"}, {1, "PROACTIVE"}, {2, "OPPORTUNISTIC"}}},
      {"DeployPolicy.MinimalAction",
       {{0, "MINIMAL_ACTION_UNSPECIFIED"}, {1, "LIVE_UPDATE"}, {2, "RESTART"}, {3, "RECREATE"}}},
      {"PlacementPolicy.HostAffinityRule.Operator",
       {{0, "OPERATOR_UNSPECIFIED"}, {1, "IN"}, {2, "NOT_IN"}}},
      {"AttachedDiskSpec.Mode", {{0, "MODE_UNSPECIFIED"}, {1, "READ_ONLY"}, {2, "READ_WRITE"}}},
      {"AttachedFilesystemSpec.Mode",
       {{0, "MODE_UNSPECIFIED"}, {1, "READ_ONLY"}, {2, "READ_WRITE"}}},
      {"NetworkSettings.Type",
       {{0, "TYPE_UNSPECIFIED"},
        {1, "STANDARD"},
        {2, "SOFTWARE_ACCELERATED"},
        {3, "HARDWARE_ACCELERATED"}}},
      {"ManagedInstance.Status",
       {{0, "STATUS_UNSPECIFIED"},
        {11, "CREATING_INSTANCE"},
        {12, "UPDATING_INSTANCE"},
        {13, "DELETING_INSTANCE"},
        {14, "STARTING_INSTANCE"},
        {15, "STOPPING_INSTANCE"},
        {16, "AWAITING_STARTUP_DURATION"},
        {17, "CHECKING_HEALTH"},
        {18, "OPENING_TRAFFIC"},
        {19, "AWAITING_WARMUP_DURATION"},
        {20, "CLOSING_TRAFFIC"},
        {21, "RUNNING_ACTUAL"},
        {22, "RUNNING_OUTDATED"},
        {23, "STOPPED"},
        {24, "DELETED"},
        {25, "PREPARING_RESOURCES"}}},
      {"AutoHealingPolicy.AutoHealingAction",
       {{0, "AUTO_HEALING_ACTION_UNSPECIFIED"}, {3, "NONE"}, {1, "RESTART"}, {2, "RECREATE"}}},
      {"InstanceGroupView", {{0, "BASIC"}, {1, "FULL"}}},
  };
  for (const auto& [name, values] : want) {
    const pb::EnumDescriptor* e = schema::Pool()->FindEnumTypeByName(T(name));
    ASSERT_NE(e, nullptr) << name;
    std::vector<std::pair<int, std::string>> have;
    for (int i = 0; i < e->value_count(); ++i) {
      have.emplace_back(e->value(i)->number(), e->value(i)->name());
    }
    EXPECT_EQ(have, values) << name;
  }
}

TEST(InstanceGroupSchema, DeclarationOrderAndNumbers) {
  EXPECT_EQ(schema::FindMessage(T("DeleteInstancesRequest"))->index(), 29);
  EXPECT_EQ(schema::FindMessage(T("StopInstancesRequest"))->index(), 30);
  EXPECT_EQ(schema::FindMessage(T("DeleteInstancesMetadata"))->index(), 31);
  EXPECT_EQ(schema::FindMessage(T("StopInstancesMetadata"))->index(), 32);
  EXPECT_EQ(schema::FindMessage(T("UpdateInstanceGroupRequest"))->index(), 8);

  auto fields = [](const std::string& type) {
    std::vector<std::string> out;
    const pb::Descriptor* d = schema::FindMessage(T(type));
    for (int i = 0; d != nullptr && i < d->field_count(); ++i) {
      out.push_back(d->field(i)->name() + "=" + std::to_string(d->field(i)->number()));
    }
    return out;
  };
  EXPECT_THAT(fields("UpdateInstanceGroupRequest"),
              ::testing::ElementsAre(
                  "instance_group_id=1", "update_mask=2", "name=3", "description=4", "labels=5",
                  "instance_template=6", "scale_policy=7", "deploy_policy=8", "allocation_policy=9",
                  "health_checks_spec=11", "service_account_id=12", "load_balancer_spec=14",
                  "application_load_balancer_spec=17", "variables=15", "deletion_protection=16",
                  "auto_healing_policy=18"));
  const pb::Descriptor* update = schema::FindMessage(T("UpdateInstanceGroupRequest"));
  EXPECT_TRUE(update->IsReservedNumber(10));
  EXPECT_TRUE(update->IsReservedNumber(13));
  EXPECT_TRUE(schema::FindMessage(T("CreateInstanceGroupRequest"))->IsReservedNumber(2));
  EXPECT_EQ(schema::FindMessage(T("CreateInstanceGroupRequest"))
                ->FindFieldByName("load_balancer_spec")
                ->number(),
            10);

  const pb::EnumDescriptor* action =
      schema::Pool()->FindEnumTypeByName(T("AutoHealingPolicy.AutoHealingAction"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->FindValueByName("NONE")->number(), 3);
  EXPECT_EQ(schema::EnumName(action, 1), "RESTART");
  EXPECT_EQ(action->value(1)->name(), "NONE");
  const pb::EnumDescriptor* managed =
      schema::Pool()->FindEnumTypeByName(T("ManagedInstance.Status"));
  ASSERT_NE(managed, nullptr);
  EXPECT_EQ(managed->value_count(), 16);
  EXPECT_EQ(schema::EnumName(managed, 5), "5");
  EXPECT_EQ(schema::EnumName(managed, 11), "CREATING_INSTANCE");
}

// Requests whose only rule is a required id.
TEST(InstanceGroupValidation, RequiredIds) {
  for (const char* type :
       {"GetInstanceGroupRequest", "StartInstanceGroupRequest", "StopInstanceGroupRequest",
        "RollingRestartRequest", "RollingRecreateRequest", "DeleteInstanceGroupRequest",
        "DisableZonesRequest", "EnableZonesRequest", "ListInstanceGroupInstancesRequest",
        "DeleteInstancesRequest", "StopInstancesRequest", "ListInstanceGroupOperationsRequest",
        "ListInstanceGroupLogRecordsRequest"}) {
    RunTable(T(type), "",
             {{"", {"instance_group_id: " + kRequired}},
              {"instance_group_id: \" \"", {}},
              {"instance_group_id: \"ig\"", {}}});
  }
  RunTable(T("ListInstanceGroupsRequest"), "",
           {{"", {"folder_id: " + kRequired}}, {"folder_id: \"f\" page_size: -5", {}}});
  RunTable(T("CreateInstanceGroupFromYamlRequest"), "",
           {{"", {"folder_id: " + kRequired, "instance_group_yaml: " + kRequired}}});
  RunTable(T("UpdateInstanceGroupFromYamlRequest"), "",
           {{"", {"instance_group_id: " + kRequired, "instance_group_yaml: " + kRequired}}});
  for (const char* type :
       {"ResumeInstanceGroupProcessesRequest", "PauseInstanceGroupProcessesRequest",
        "ListInstanceGroupInstancesResponse", "ListInstanceGroupOperationsResponse",
        "CreateInstanceGroupMetadata"}) {
    EXPECT_FALSE(lib::validate::HasRules(schema::FindMessage(T(type)))) << type;
  }
}

const std::string kValidTemplate = R"(platform_id: "standard-v3" resources_spec {})";
const std::string kValidGroupParts =
    "instance_template { " + kValidTemplate +
    " } scale_policy { fixed_scale { size: 1 } } deploy_policy {} "
    "allocation_policy { zones { zone_id: \"z\" } } service_account_id: \"sa\" ";

TEST(InstanceGroupValidation, CreateRequest) {
  RunTable(T("CreateInstanceGroupRequest"), "",
           {
               {"",
                {"folder_id: " + kRequired, "instance_template: " + kRequired,
                 "scale_policy: " + kRequired, "deploy_policy: " + kRequired,
                 "allocation_policy: " + kRequired, "service_account_id: " + kRequired}},
               {"folder_id: \"f\" " + kValidGroupParts, {}},
               // An empty scale policy is present; its own rule then applies.
               {"folder_id: \"f\" instance_template { " + kValidTemplate +
                    " } scale_policy {} deploy_policy {} allocation_policy {} "
                    "service_account_id: \"sa\"",
                {"scale_policy.scale_type: " + kOneOf}},
               {"folder_id: \"f\" variables { key: \"a\" } variables { key: \"a b\" } " +
                    kValidGroupParts,
                {"variables[1].key: " + kKeyPattern}},
           });
}

TEST(InstanceGroupValidation, Names) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"", true},
      {"a", true},
      {"a" + Rep("b", 62), true},
      {"a--b-1", true},
      {"a" + Rep("b", 63), false},
      {"ab-", false},
      {"1ab", false},
      {"Ab", false},
      {"ab\\n", false},
  };
  for (const char* type : {"CreateInstanceGroupRequest", "UpdateInstanceGroupRequest",
                           "TargetGroupSpec", "ApplicationTargetGroupSpec"}) {
    for (const Case& c : cases) {
      auto m = Make(T(type), "name: " + Q(c.name));
      ASSERT_NE(m, nullptr);
      std::vector<std::string> got = CheckUnder(*m, {"name"});
      EXPECT_EQ(got, c.ok ? std::vector<std::string>{}
                          : std::vector<std::string>{"name: " + kNamePattern})
          << type << " " << c.name;
    }
  }
}

TEST(InstanceGroupValidation, LabelValues) {
  for (const char* type : {"CreateInstanceGroupRequest", "UpdateInstanceGroupRequest",
                           "TargetGroupSpec", "ApplicationTargetGroupSpec"}) {
    auto ok = Make(T(type), R"(labels { key: "Upper Key" value: "a-b_c.d/e@f0" }
                               labels { key: "e" value: "" })");
    EXPECT_THAT(CheckUnder(*ok, {"labels"}), ::testing::IsEmpty()) << type;
    auto bad = Make(T(type), R"(labels { key: "a" value: "Upper" } labels { key: "b" value: "a b" }
                                labels { key: "c" value: "back\\slash" })");
    EXPECT_THAT(CheckUnder(*bad, {"labels"}),
                ::testing::ElementsAre("labels: " + kLabelPattern, "labels: " + kLabelPattern,
                                       "labels: " + kLabelPattern))
        << type;
  }
}

TEST(InstanceGroupValidation, UpdateRequestUnderItsMask) {
  const std::string base = "instance_group_id: \"ig\" " + kValidGroupParts;
  RunTable(T("UpdateInstanceGroupRequest"), "",
           {
               {"",
                {"instance_group_id: " + kRequired, "instance_template: " + kRequired,
                 "scale_policy: " + kRequired, "deploy_policy: " + kRequired,
                 "allocation_policy: " + kRequired, "service_account_id: " + kRequired}},
               {base, {}},
               {"update_mask {}",
                {"instance_group_id: " + kRequired, "instance_template: " + kRequired,
                 "scale_policy: " + kRequired, "deploy_policy: " + kRequired,
                 "allocation_policy: " + kRequired, "service_account_id: " + kRequired}},
               {"update_mask { paths: \"name\" }", {}},
               {"update_mask { paths: \"name\" } name: \"-bad\"", {"name: " + kNamePattern}},
               {"update_mask { paths: \"instance_template.platform_id\" }",
                {"instance_template: " + kRequired}},
               {"update_mask { paths: \"instance_template.platform_id\" } instance_template {}",
                {"instance_template.platform_id: " + kRequired}},
               {"update_mask { paths: \"instance_template\" } instance_template {}",
                {"instance_template.platform_id: " + kRequired,
                 "instance_template.resources_spec: " + kRequired}},
               {"update_mask { paths: \"variables.key\" } variables { key: \"ok\" } "
                "variables { key: \"b/d\" }",
                {"variables[1].key: " + kKeyPattern}},
               {"update_mask { paths: \"no_such_field\" }", {}},
               // Variables are checked after the load-balancer specs.
               {base + " variables { key: \" \" } load_balancer_spec {} "
                       "application_load_balancer_spec {}",
                {"load_balancer_spec.target_group_spec: " + kRequired,
                 "application_load_balancer_spec.target_group_spec: " + kRequired,
                 "variables[0].key: " + kKeyPattern}},
           });
}

TEST(InstanceGroupValidation, Group) {
  RunTable(
      T("InstanceGroup"), "",
      {
          {"", {}},
          {"scale_policy {}", {"scale_policy.scale_type: " + kOneOf}},
          {"scale_policy {} deploy_policy { strategy: 9 minimal_action: -1 }",
           {"scale_policy.scale_type: " + kOneOf}},
          {"variables { key: \"aZ09._-\" value: \"any value at all\" } variables { key: \"\" }",
           {}},
          {"variables { key: \"ok\" } variables { key: \"a b\" } variables { key: \"a/b\" } "
           "variables { key: \"\\303\\251\" } variables { key: \"ab\\n\" }",
           {"variables[1].key: " + kKeyPattern, "variables[2].key: " + kKeyPattern,
            "variables[3].key: " + kKeyPattern, "variables[4].key: " + kKeyPattern}},
          {"instance_template {} allocation_policy { zones {} } health_checks_spec { "
           "health_check_specs {} } load_balancer_spec {}",
           {"instance_template.platform_id: " + kRequired,
            "instance_template.resources_spec: " + kRequired,
            "allocation_policy.zones[0].zone_id: " + kRequired,
            "load_balancer_spec.target_group_spec: " + kRequired,
            "health_checks_spec.health_check_specs[0].health_check_options: " + kOneOf}},
      });
  auto group =
      Make(T("InstanceGroup"), "scale_policy {} instance_template {} variables { key: \" \" }");
  EXPECT_THAT(CheckUnder(*group, {"variables"}),
              ::testing::ElementsAre("variables[0].key: " + kKeyPattern));
  EXPECT_THAT(CheckUnder(*group, {"scale_policy.auto_scale"}),
              ::testing::ElementsAre("scale_policy.scale_type: " + kOneOf));

  auto list = Make(T("ListInstanceGroupsResponse"),
                   "instance_groups {} instance_groups {} instance_groups { variables { key: "
                   "\"x y\" } }");
  EXPECT_THAT(Check(*list),
              ::testing::ElementsAre("instance_groups[2].variables[0].key: " + kKeyPattern));
}

TEST(InstanceGroupValidation, ScalePolicy) {
  const std::string rule = R"(rule_type: UTILIZATION metric_type: GAUGE metric_name: "cpu")";
  RunTable(T("ScalePolicy"), "",
           {
               {"", {"scale_type: " + kOneOf}},
               {"fixed_scale {}", {}},
               {"auto_scale {}", {}},
               {"auto_scale { custom_rules {} }",
                {"auto_scale.custom_rules[0].rule_type: " + kRequired,
                 "auto_scale.custom_rules[0].metric_type: " + kRequired,
                 "auto_scale.custom_rules[0].metric_name: " + kRequired,
                 "auto_scale.custom_rules[0].metric_name: " + kMetricPattern}},
               // Violations inside test_auto_scale come before the group's.
               {"test_auto_scale { custom_rules { rule_type: 3 metric_type: -1 metric_name: "
                "\"m\" } }",
                {"test_auto_scale.custom_rules[0].rule_type: Invalid enum value",
                 "test_auto_scale.custom_rules[0].metric_type: Invalid enum value",
                 "scale_type: " + kOneOf}},
               {"auto_scale { custom_rules { " + rule + " rule_type: WORKLOAD } }", {}},
               {"fixed_scale {} test_auto_scale { cpu_utilization_rule { utilization_target: "
                "-1 } }",
                {}},
           });
  auto fixed = Make(T("ScalePolicy"), "fixed_scale {} test_auto_scale { custom_rules {} }");
  EXPECT_THAT(CheckUnder(*fixed, {"auto_scale"}), ::testing::ElementsAre("scale_type: " + kOneOf));
  // A mask naming only test_auto_scale skips the group.
  EXPECT_THAT(CheckUnder(*fixed, {"test_auto_scale.min_zone_size"}), ::testing::IsEmpty());
  EXPECT_THAT(
      CheckUnder(*fixed, {"test_auto_scale"}),
      ::testing::ElementsAre("test_auto_scale.custom_rules[0].rule_type: " + kRequired,
                             "test_auto_scale.custom_rules[0].metric_type: " + kRequired,
                             "test_auto_scale.custom_rules[0].metric_name: " + kRequired,
                             "test_auto_scale.custom_rules[0].metric_name: " + kMetricPattern));
}

TEST(InstanceGroupValidation, CustomRuleMetricNamesAndLabels) {
  const std::string base = "rule_type: UTILIZATION metric_type: COUNTER ";
  RunTable(T("ScalePolicy.CustomRule"), base,
           {
               {"metric_name: \"a\"", {}},
               {"metric_name: " + Q(Rep("a", 199)), {}},
               {"metric_name: " + Q(Rep("a", 200)), {"metric_name: " + kMetricPattern}},
               {"metric_name: \" a\"", {"metric_name: " + kMetricPattern}},
               {"metric_name: \"-a\"", {"metric_name: " + kMetricPattern}},
               {"metric_name: \"a\\n\"", {"metric_name: " + kMetricPattern}},
               {"metric_name: \"a b[c]<d>(e),f:g;h-i\"", {}},
               {"metric_name: \"m\" labels { key: \"\" value: \"v\" } labels { key: "
                "\"\\303\\251\" value: \"v\" }",
                {}},
               {"metric_name: \"m\" labels { key: \"k\" value: \"\" } labels { key: \"j\" value: "
                "\"-x\" }",
                {"labels: " + kMetricPattern, "labels: " + kMetricPattern}},
               {"metric_name: \"m\" rule_type: 0", {"rule_type: " + kRequired}},
               {"metric_name: \"m\" rule_type: 2", {}},
               {"metric_name: \"m\" metric_type: 3", {"metric_type: Invalid enum value"}},
           });
}

TEST(InstanceGroupValidation, AllocationPolicy) {
  RunTable(T("AllocationPolicy"), "",
           {
               {"", {}},
               {R"(zones { zone_id: "a" instance_tags_pool: "x" }
                   zones { zone_id: "a" instance_tags_pool: "y" })",
                {}},
               {R"(zones { zone_id: "a" instance_tags_pool: "x" instance_tags_pool: "y" }
                   zones { zone_id: "a" instance_tags_pool: "y" instance_tags_pool: "x" })",
                {}},
               {R"(zones { instance_tags_pool: "t" } zones { instance_tags_pool: "t" })",
                {"zones[0].zone_id: " + kRequired, "zones[1].zone_id: " + kRequired,
                 "zones: Elements must be unique"}},
               {R"(zones { zone_id: "a" instance_tags_pool: "t" instance_tags_pool: "t"
                           instance_tags_pool: "t" })",
                {"zones[0].instance_tags_pool: Elements must be unique"}},
           });
}

TEST(InstanceGroupValidation, TemplateAndSpecs) {
  const std::string ok = kValidTemplate + " ";
  RunTable(
      T("InstanceTemplate"), "",
      {
          {"", {"platform_id: " + kRequired, "resources_spec: " + kRequired}},
          {ok, {}},
          {ok + "boot_disk_spec { mode: READ_WRITE device_name: \"a\" }", {}},
          {ok + "boot_disk_spec { mode: 0 }", {"boot_disk_spec.mode: " + kRequired}},
          {ok + "boot_disk_spec { mode: 3 }", {"boot_disk_spec.mode: Invalid enum value"}},
          {ok + "boot_disk_spec { mode: -1 }", {"boot_disk_spec.mode: Invalid enum value"}},
          {ok + "boot_disk_spec { mode: READ_ONLY device_name: " + Q("a" + Rep("b", 19)) + " }",
           {}},
          {ok + "boot_disk_spec { mode: READ_ONLY device_name: " + Q("a" + Rep("b", 20)) + " }",
           {"boot_disk_spec.device_name: " + kDevicePattern}},
          {ok + "boot_disk_spec { mode: READ_ONLY device_name: \"1a\" disk_id: \"a/b\" "
                "disk_spec { image_id: \"\" } }",
           {"boot_disk_spec.device_name: " + kDevicePattern,
            "boot_disk_spec.disk_spec.type_id: " + kRequired,
            "boot_disk_spec.disk_id: " + kIdPattern}},
          {ok + "boot_disk_spec { mode: READ_ONLY disk_id: \"aZ0-._{}\" }", {}},
          {ok + "secondary_disk_specs { mode: READ_ONLY } secondary_disk_specs { mode: "
                "READ_ONLY } secondary_disk_specs { mode: READ_ONLY device_name: \"a \" }",
           {"secondary_disk_specs[2].device_name: " + kDevicePattern}},
          {ok + "filesystem_specs { mode: 7 device_name: \"A\" filesystem_id: \"a:b\" }",
           {"filesystem_specs[0].device_name: " + kDevicePattern,
            "filesystem_specs[0].filesystem_id: " + kIdPattern}},
          {ok + "network_interface_specs { primary_v4_address_spec { address: \"fe80::1\" } "
                "primary_v6_address_spec { one_to_one_nat_spec { address: \"fe80::1\" } "
                "address: \"a/b\" } }",
           {"network_interface_specs[0].primary_v6_address_spec.one_to_one_nat_spec."
            "address: " +
                kIdPattern,
            "network_interface_specs[0].primary_v6_address_spec.address: " + kAddressPattern}},
          {ok + "network_settings { type: HARDWARE_ACCELERATED }", {}},
          {ok + "network_settings {}", {"network_settings.type: " + kRequired}},
          {ok + "network_settings { type: 4 }", {"network_settings.type: Invalid enum value"}},
          {ok + "placement_policy { host_affinity_rules { op: 7 } }",
           {"placement_policy.host_affinity_rules[0].key: " + kRequired}},
      });
  auto tmpl = Make(T("InstanceTemplate"),
                   "secondary_disk_specs { mode: 0 device_name: \"X\" } resources_spec {}");
  // An element is checked whole, whatever the mask names inside it.
  EXPECT_THAT(CheckUnder(*tmpl, {"secondary_disk_specs.mode"}),
              ::testing::ElementsAre("secondary_disk_specs[0].mode: " + kRequired,
                                     "secondary_disk_specs[0].device_name: " + kDevicePattern));
  EXPECT_THAT(CheckUnder(*tmpl, {"resources_spec"}), ::testing::IsEmpty());
}

TEST(InstanceGroupValidation, HealthChecks) {
  RunTable(T("HealthChecksSpec"), "",
           {
               {"", {}},
               {"health_check_specs { tcp_options { port: 0 } } health_check_specs { interval { "
                "seconds: -1 } }",
                {"health_check_specs[1].health_check_options: " + kOneOf}},
           });
  auto spec = Make(T("HealthCheckSpec"), "tcp_options {}");
  EXPECT_THAT(CheckUnder(*spec, {"http_options"}),
              ::testing::ElementsAre("health_check_options: " + kOneOf));
  EXPECT_THAT(CheckUnder(*spec, {"interval"}), ::testing::IsEmpty());
  RunTable(T("ApplicationLoadBalancerSpec"), "",
           {{"", {"target_group_spec: " + kRequired}}, {"target_group_spec {}", {}}});
}

std::map<std::string, std::string> MapOf(const pb::Message& m, const std::string& field) {
  std::map<std::string, std::string> out;
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(field);
  const pb::Reflection* r = m.GetReflection();
  for (int i = 0; i < r->FieldSize(m, f); ++i) {
    const pb::Message& e = r->GetRepeatedMessage(m, f, i);
    const pb::Descriptor* d = e.GetDescriptor();
    out[e.GetReflection()->GetString(e, d->FindFieldByName("key"))] =
        e.GetReflection()->GetString(e, d->FindFieldByName("value"));
  }
  return out;
}

const pb::Message& Sub(const pb::Message& m, const std::string& field, int index = -1) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(field);
  return index < 0 ? m.GetReflection()->GetMessage(m, f)
                   : m.GetReflection()->GetRepeatedMessage(m, f, index);
}

TEST(InstanceGroupMasking, TemplateMetadata) {
  const std::string tmpl =
      "instance_template { labels { key: \"l\" value: \"" + Rep("x", 40) +
      "\" } metadata { key: \"e\" value: \"\" } metadata { key: \"s\" value: \"" + Rep("a", 31) +
      "\" } metadata { key: \"c\" value: \"" + Rep("a", 32) +
      "\" } metadata { key: \"u\" value: \"" + Rep("\\303\\251", 16) + "\" } } ";
  const std::map<std::string, std::string> want = {{"e", ""},
                                                   {"s", "*** hidden ***"},
                                                   {"c", "*** Hidden. (CRC-32c: B980F10B) ***"},
                                                   {"u", "*** Hidden. (CRC-32c: 7E3C6FC9) ***"}};
  const std::string rest = R"(labels { key: "k" value: "0123456789abcdef0123456789abcdef" }
      variables { key: "k" value: "0123456789abcdef0123456789abcdef" } service_account_id: "sa")";
  for (const char* type :
       {"InstanceGroup", "CreateInstanceGroupRequest", "UpdateInstanceGroupRequest"}) {
    auto m = Make(T(type), tmpl + rest);
    ASSERT_NE(m, nullptr);
    lib::mask::HideSensitive(m.get());
    EXPECT_EQ(MapOf(Sub(*m, "instance_template"), "metadata"), want) << type;
    auto plain = Make(T(type), rest);
    m->GetReflection()->ClearField(m.get(),
                                   m->GetDescriptor()->FindFieldByName("instance_template"));
    EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*m, *plain)) << type;
  }
  auto tmpl_only = Make(T("InstanceTemplate"), "metadata { key: \"k\" value: \"v\" }");
  lib::mask::HideSensitive(tmpl_only.get());
  EXPECT_EQ(MapOf(*tmpl_only, "metadata"),
            (std::map<std::string, std::string>{{"k", "*** hidden ***"}}));

  auto list = Make(T("ListInstanceGroupsResponse"),
                   "instance_groups { " + tmpl + "} instance_groups {} next_page_token: \"t\"");
  lib::mask::HideSensitive(list.get());
  EXPECT_EQ(MapOf(Sub(Sub(*list, "instance_groups", 0), "instance_template"), "metadata"), want);
  EXPECT_EQ(list->GetReflection()->GetString(
                *list, list->GetDescriptor()->FindFieldByName("next_page_token")),
            "t");

  // A group without a template is left as it was.
  auto bare = Make(T("InstanceGroup"), rest);
  auto copy = Make(T("InstanceGroup"), rest);
  lib::mask::HideSensitive(bare.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*bare, *copy));
}

TEST(InstanceGroupMasking, TypesWithMasker) {
  std::vector<std::string> have;
  for (const char* file : {"tarvon/rozuz/compute/v1/instancegroup/instance_group.proto",
                           "tarvon/rozuz/compute/v1/instancegroup/instance_group_service.proto"}) {
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(file);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < f->message_type_count(); ++i) {
      if (lib::mask::HasMasker(f->message_type(i))) have.push_back(f->message_type(i)->name());
    }
  }
  EXPECT_THAT(have, ::testing::UnorderedElementsAre(
                        "InstanceGroup", "InstanceTemplate", "CreateInstanceGroupRequest",
                        "UpdateInstanceGroupRequest", "ListInstanceGroupsResponse",
                        "ListInstanceGroupOperationsResponse"));
}

}  // namespace
}  // namespace tq
