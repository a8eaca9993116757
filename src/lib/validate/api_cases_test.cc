// The validation edge cases of the platform's own messages: core requests,
// access bindings, subjects, restrictions, service control, resource paths,
// the resource manager and the quota manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/validate/test_util.h"
#include "lib/validate/validator.h"
#include "schema/pool.h"
#include "tarvon/rozuz/resourcemanager/v1/folder_service.pb.h"

namespace tq::lib::validate {
namespace {

namespace pb = google::protobuf;
using testing::Case;
using testing::Check;
using testing::CheckUnder;
using testing::Make;
using testing::Rep;
using testing::RunTable;

const std::string kZh = "\u0436";  // a two-byte letter

std::string Q(const std::string& s) { return "'" + s + "'"; }

// `count` copies of a text-format item, separated by blanks.
std::string Repeat(const std::string& item, size_t count) { return Rep(item + " ", count); }

// --- core requests -------------------------------------------------------

TEST(CoreRequests, RequiredAndLength) {
  RunTable("tarvon.rozuz.operation.GetOperationRequest", "",
           {{"", {"operation_id: Field is required"}}, {"operation_id: 'op1'", {}}});
  RunTable("tarvon.rozuz.priv.cicd.iam_sidecar.v1.GenerateAccessTokenRequest", "installation: 'i'",
           {
               {"service_account_id: " + Q(Rep("a", 200)), {}},
               {"service_account_id: " + Q(Rep("a", 201)),
                {"service_account_id: Length must be less than or equal to 200"}},
               {"service_account_id: " + Q(Rep(kZh, 200)), {}},
           });
}

TEST(CoreRequests, ListCountThenElementsThenUnique) {
  std::string scopes;
  for (int i = 0; i < 99; ++i) scopes += "scopes: 's" + std::to_string(i) + "' ";
  scopes += "scopes: 's0' ";                // the 100th repeats the first
  scopes += "scopes: " + Q(Rep("x", 257));  // the 101st is too long
  std::unique_ptr<pb::Message> m = Make("tarvon.rozuz.iam.v1.CreateApiKeyRequest", scopes);
  EXPECT_EQ(Check(*m), (std::vector<std::string>{
                           "scopes: Number of elements must be less than or equal to 100",
                           "scopes[100]: Length must be less than or equal to 256",
                           "scopes: Elements must be unique",
                       }));
}

TEST(CoreRequests, TypedLiteRequestGoesThroughThePool) {
  tarvon::rozuz::resourcemanager::v1::GetFolderRequest req;
  Violations v = ValidateRequest(req);
  EXPECT_EQ(testing::Lines(v),
            (std::vector<std::string>{
                "folder_id: Field is required",
                "folder_id: Field does not match the pattern /[a-z][-_0-9a-zA-Z.]*/",
            }));
  std::optional<RpcStatus> st = v.ValidationError();
  ASSERT_TRUE(st.has_value());
  EXPECT_EQ(st->code, 3);
  EXPECT_EQ(st->message,
            "Validation error:\nfolder_id: Field is required\n"
            "folder_id: Field does not match the pattern /[a-z][-_0-9a-zA-Z.]*/");
  req.set_folder_id("tf1folder");
  EXPECT_TRUE(ValidateRequest(req).ok());

  tarvon::rozuz::resourcemanager::v1::UpdateFolderRequest update;
  update.mutable_update_mask()->add_paths("name");
  EXPECT_TRUE(ValidateRequest(update).ok());
}

// --- access bindings (public) ----------------------------------------------

TEST(AccessBindings, SubjectAndBinding) {
  RunTable("tarvon.rozuz.access.Subject", "type: 't'",
           {
               {"id: " + Q(Rep(kZh, 100)), {}},
               {"id: " + Q(Rep(kZh, 101)), {"id: Length must be less than or equal to 100"}},
           });
  RunTable("tarvon.rozuz.access.AccessBinding", "",
           {
               {"cel_expression: " + Q(Rep("a", 1025)),
                {"role_id: Field is required", "subject: Field is required",
                 "cel_expression: Length must be less than or equal to 1024"}},
           });
}

TEST(AccessBindings, PagesOfListRequests) {
  RunTable("tarvon.rozuz.access.ListAccessBindingsRequest", "resource_id: 'r'",
           {
               {"page_size: -1", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_size: 1001", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_size: 0", {}},
               {"page_size: 1000", {}},
               {"page_size: 4294967296", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_token: " + Q(Rep("a", 2000)), {}},
           });
  RunTable("tarvon.rozuz.access.ListAccessPolicyBindingsRequest", "resource_id: 'r'",
           {
               {"page_token: " + Q(Rep("a", 100)), {}},
               {"page_token: " + Q(Rep("a", 101)),
                {"page_token: Length must be less than or equal to 100"}},
           });
}

TEST(AccessBindings, DeltasAndSets) {
  const std::string delta =
      "access_binding_deltas { action: ADD access_binding { role_id: 'r' "
      "subject { id: 'i' type: 't' } } }";
  RunTable(
      "tarvon.rozuz.access.UpdateAccessBindingsRequest", "resource_id: 'r'",
      {
          {"", {"access_binding_deltas: Number of elements must be in the range of 1 to 1000"}},
          {delta, {}},
          {Repeat(delta, 1001),
           {"access_binding_deltas: Number of elements must be in the range of 1 to 1000"}},
          {"access_binding_deltas { action: ACCESS_BINDING_ACTION_UNSPECIFIED "
           "access_binding { role_id: 'r' subject { id: 'i' type: 't' } } }",
           {"access_binding_deltas[0].action: Field is required"}},
      });
  // The count violation comes first, then every delta's own violations.
  std::unique_ptr<pb::Message> many =
      Make("tarvon.rozuz.access.UpdateAccessBindingsRequest", "resource_id: 'r'",
           Repeat("access_binding_deltas {}", 1001));
  std::vector<std::string> got = Check(*many);
  ASSERT_EQ(got.size(), 1u + 2 * 1001);
  EXPECT_EQ(got[0], "access_binding_deltas: Number of elements must be in the range of 1 to 1000");
  EXPECT_EQ(got[1], "access_binding_deltas[0].action: Field is required");
  EXPECT_EQ(got[2], "access_binding_deltas[0].access_binding: Field is required");
  EXPECT_EQ(got.back(), "access_binding_deltas[1000].access_binding: Field is required");

  // Undefined actions: the enum check alone.
  for (int action : {3, -1}) {
    std::unique_ptr<pb::Message> m =
        Make("tarvon.rozuz.access.UpdateAccessBindingsRequest", "resource_id: 'r'", delta);
    const pb::FieldDescriptor* deltas =
        m->GetDescriptor()->FindFieldByName("access_binding_deltas");
    pb::Message* d = m->GetReflection()->MutableRepeatedMessage(m.get(), deltas, 0);
    d->GetReflection()->SetEnumValue(d, d->GetDescriptor()->FindFieldByName("action"), action);
    EXPECT_EQ(Check(*m),
              std::vector<std::string>{"access_binding_deltas[0].action: Invalid enum value"});
  }

  const std::string binding = "access_bindings { role_id: 'r' subject { id: 'i' type: 't' } } ";
  RunTable("tarvon.rozuz.access.SetAccessBindingsRequest", "resource_id: 'r'",
           {
               {"", {}},
               {binding + binding + "access_bindings { role_id: 'r' subject { type: 't' } }",
                {"access_bindings[2].subject.id: Field is required"}},
           });
}

TEST(AccessBindings, ParametersMap) {
  RunTable("tarvon.rozuz.access.AccessPolicyBinding", "access_policy_template_id: 't'",
           {
               {"parameters { key: 'a-b_9z' value: 'v' }", {}},
               {"parameters { key: 'Key' value: 'v' }",
                {"parameters[Key]: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
               {"parameters { key: '9key' value: 'v' }",
                {"parameters[9key]: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
               {"parameters { key: " + Q(Rep("a", 64)) + " value: 'v' }",
                {"parameters[" + Rep("a", 64) + "]: Length must be in the range of 1 to 63"}},
               {"parameters { key: '' value: 'v' }",
                {"parameters: Length must be in the range of 1 to 63",
                 "parameters: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
               {"parameters { key: 'k' value: " + Q(Rep("a", 1025)) + " }",
                {"parameters: Length must be less than or equal to 1024"}},
               // A trailing line break fails the whole-value match.
               {"parameters { key: 'k\\n' value: 'v' }",
                {"parameters[k\n]: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
           });
  std::string entries;
  for (int i = 0; i < 65; ++i)
    entries += "parameters { key: 'k" + std::to_string(i) + "' value: 'v' } ";
  std::unique_ptr<pb::Message> m =
      Make("tarvon.rozuz.access.AccessPolicyBinding", "access_policy_template_id: 't'", entries);
  EXPECT_EQ(Check(*m), std::vector<std::string>{
                           "parameters: Number of elements must be less than or equal to 64"});
}

TEST(AccessBindings, PolicyBindingRequests) {
  RunTable("tarvon.rozuz.access.BindAccessPolicyMetadata", "", {{"", {}}});
  RunTable("tarvon.rozuz.access.BindAccessPolicyRequest", "resource_id: 'r'",
           {
               {"", {"access_policy_binding: Field is required"}},
               {"access_policy_binding { access_policy_template_id: " + Q(Rep("a", 100)) + " }",
                {"access_policy_binding.access_policy_template_id: Length must be less than or "
                 "equal to 64"}},
           });
  RunTable("tarvon.rozuz.access.UnbindAccessPolicyRequest", "resource_id: 'r'",
           {{"access_policy_template_id: " + Q(Rep("a", 100)), {}}});
}

// --- IAM subjects (public) -------------------------------------------------

TEST(IamSubject, RulesAndOneof) {
  RunTable("tarvon.rozuz.iam.Subject", "sub: 's' type: USER_ACCOUNT user_account {}",
           {
               {"sub: " + Q(Rep(kZh, 100)), {}},
               {"sub: " + Q(Rep(kZh, 101)), {"sub: Length must be less than or equal to 100"}},
               {"type: INVITEE", {}},
               {"group { id: 'g' }", {}},
           });
  std::unique_ptr<pb::Message> empty = Make("tarvon.rozuz.iam.Subject", "");
  EXPECT_EQ(Check(*empty),
            (std::vector<std::string>{"sub: Field is required", "type: Field is required",
                                      "subject_details: One of the options must be selected"}));
  for (int type : {5, -1}) {
    std::unique_ptr<pb::Message> m = Make("tarvon.rozuz.iam.Subject", "sub: 's' invitee {}");
    m->GetReflection()->SetEnumValue(m.get(), m->GetDescriptor()->FindFieldByName("type"), type);
    EXPECT_EQ(Check(*m), std::vector<std::string>{"type: Invalid enum value"}) << type;
  }
}

TEST(IamSubject, MaskAtTheSubjectsNode) {
  std::unique_ptr<pb::Message> m = Make("tarvon.rozuz.iam.Subject", "sub: ''");
  EXPECT_EQ(CheckUnder(*m, {"sub"}), std::vector<std::string>{"sub: Field is required"});
  std::unique_ptr<pb::Message> ua =
      Make("tarvon.rozuz.iam.Subject", "sub: 's' type: 1 user_account {}");
  EXPECT_EQ(CheckUnder(*ua, {"invitee"}),
            std::vector<std::string>{"subject_details: One of the options must be selected"});
}

// --- private IAM restrictions ------------------------------------------------

TEST(PrivateRestrictions, Requests) {
  RunTable(
      "tarvon.rozuz.priv.iam.ListRestrictionsRequest", "resource_id: 'r'",
      {
          {"resource_id: '' page_size: 1001 page_token: " + Q(Rep("a", 2001)),
           {"resource_id: Field is required", "page_size: Value must be in the range of 0 to 1000",
            "page_token: Length must be less than or equal to 2000"}},
          {"page_size: -1", {"page_size: Value must be in the range of 0 to 1000"}},
          {"page_size: 0", {}},
          {"page_size: 1000", {}},
          {"page_size: 4294967297", {"page_size: Value must be in the range of 0 to 1000"}},
          {"restriction_kind: 7", {}},
      });
  RunTable("tarvon.rozuz.priv.iam.GetRestrictionRequest", "resource_id: 'r'",
           {
               {"restriction_type_id: " + Q(Rep(kZh, 100)), {}},
               {"restriction_type_id: " + Q(Rep(kZh, 101)),
                {"restriction_type_id: Length must be less than or equal to 100"}},
           });
  RunTable("tarvon.rozuz.priv.iam.AddRestrictionRequest", "",
           {{"", {"resource_id: Field is required", "restriction_type_id: Field is required"}}});
  std::unique_ptr<pb::Message> list = Make("tarvon.rozuz.priv.iam.ListRestrictionsRequest",
                                           "page_size: 5000 page_token: " + Q(Rep("a", 2001)));
  EXPECT_EQ(CheckUnder(*list, {"page_token"}),
            std::vector<std::string>{"page_token: Length must be less than or equal to 2000"});
}

// --- private IAM subjects ----------------------------------------------------

TEST(PrivateSubject, RulesPathsAndOneof) {
  const std::string long_id = Q(Rep("a", 51));
  RunTable("tarvon.rozuz.priv.iam.Subject", "sub: 's' type: USER_ACCOUNT group {}",
           {
               {"sub: " + Q(Rep(kZh, 100)), {}},
               {"sub: " + Q(Rep(kZh, 101)), {"sub: Length must be less than or equal to 100"}},
               {"status: 9", {}},
               {"member_organizations {} member_organizations {} member_organizations { id: " +
                    long_id + " }",
                {"member_organizations[2].id: Length must be less than or equal to 50"}},
               {"user_account { organizations { id: " + long_id + " } }",
                {"user_account.organizations[0].id: Length must be less than or equal to 50"}},
               {"parent_organization { id: " + long_id + " }",
                {"parent_organization.id: Length must be less than or equal to 50"}},
               {"invitee {}", {}},
               {"user_account {}", {}},
               {"type: SERVICE_ACCOUNT user_account {}", {}},
               {"type: GROUP invitee {}", {}},
           });
  std::unique_ptr<pb::Message> empty = Make("tarvon.rozuz.priv.iam.Subject", "");
  EXPECT_EQ(Check(*empty),
            (std::vector<std::string>{"sub: Field is required", "type: Field is required",
                                      "subject_details: One of the options must be selected"}));
  for (int type : {5, -1}) {
    std::unique_ptr<pb::Message> m = Make("tarvon.rozuz.priv.iam.Subject", "sub: 's' group {}");
    m->GetReflection()->SetEnumValue(m.get(), m->GetDescriptor()->FindFieldByName("type"), type);
    EXPECT_EQ(Check(*m), std::vector<std::string>{"type: Invalid enum value"}) << type;
  }
  std::unique_ptr<pb::Message> only_sub = Make("tarvon.rozuz.priv.iam.Subject", "");
  EXPECT_EQ(CheckUnder(*only_sub, {"sub"}), std::vector<std::string>{"sub: Field is required"});
  std::unique_ptr<pb::Message> sa =
      Make("tarvon.rozuz.priv.iam.Subject", "sub: 's' type: 2 service_account {}");
  EXPECT_EQ(CheckUnder(*sa, {"user_account"}),
            std::vector<std::string>{"subject_details: One of the options must be selected"});
}

// --- private service control -------------------------------------------------

TEST(ServiceControl, AuthorizeRequest) {
  const std::string pkg = "tarvon.rozuz.priv.servicecontrol.v1.";
  std::unique_ptr<pb::Message> empty = Make(pkg + "AuthorizeRequest", "");
  EXPECT_EQ(Check(*empty),
            (std::vector<std::string>{"permission: Field is required",
                                      "resource_path: Number of elements must be greater than 0",
                                      "identity: One of the options must be selected"}));
  RunTable(pkg + "AuthorizeRequest", "permission: 'p' iam_token: 't'",
           {
               {"resource_path { type: " + Q(Rep("a", 65)) + " }",
                {"resource_path[0].id: Field is required",
                 "resource_path[0].type: Length must be less than or equal to 64"}},
               {"resource_path { id: 'i' type: " + Q(Rep(kZh, 64)) + " }", {}},
               {"resource_path { id: 'i' type: 't' } subject {}",
                {"subject.type: One of the options must be selected"}},
           });
}

TEST(ServiceControl, ResourcePath) {
  const std::string type = "tarvon.rozuz.priv.servicecontrol.v1.ResourcePath";
  const std::string valid = "path { id: 'i' type: 't' } ";
  RunTable(type, "",
           {
               {"", {"path: Number of elements must be in the range of 1 to 128"}},
               {Repeat(valid, 128), {}},
               {Repeat(valid, 129), {"path: Number of elements must be in the range of 1 to 128"}},
           });
  std::unique_ptr<pb::Message> m = Make(type, Repeat("path {}", 129));
  std::vector<std::string> got = Check(*m);
  ASSERT_EQ(got.size(), 1u + 2 * 129);
  EXPECT_EQ(got[0], "path: Number of elements must be in the range of 1 to 128");
  EXPECT_EQ(got[1], "path[0].id: Field is required");
  EXPECT_EQ(got.back(), "path[128].type: Field is required");
}

TEST(ServiceControl, CredentialsAndSignatures) {
  const std::string pkg = "tarvon.rozuz.priv.servicecontrol.v1.";
  RunTable(pkg + "AuthenticateRequest", "",
           {
               {"api_key: ''", {}},
               {"", {"credentials: One of the options must be selected"}},
               {"iam_token: " + Q(Rep("a", 4097)),
                {"iam_token: Length must be less than or equal to 4096"}},
               {"iam_cookie: ''", {}},
           });
  std::unique_ptr<pb::Message> sig = Make(pkg + "AccessKeySignature", "");
  EXPECT_EQ(Check(*sig), (std::vector<std::string>{
                             "access_key_id: Field is required",
                             "string_to_sign: Field is required", "signature: Field is required",
                             "parameters: One of the options must be selected"}));
  RunTable(
      pkg + "AccessKeySignature", "access_key_id: 'k' string_to_sign: 's' signature: 'g'",
      {
          {"v4_parameters {}",
           {"v4_parameters.signed_at: Field is required",
            "v4_parameters.service: Field is required", "v4_parameters.region: Field is required"}},
      });
  std::unique_ptr<pb::Message> v2 =
      Make(pkg + "AccessKeySignature",
           "access_key_id: 'k' string_to_sign: 's' signature: 'g' v2_parameters {}");
  const pb::FieldDescriptor* v2f = v2->GetDescriptor()->FindFieldByName("v2_parameters");
  pb::Message* params = v2->GetReflection()->MutableMessage(v2.get(), v2f);
  params->GetReflection()->SetEnumValue(
      params, params->GetDescriptor()->FindFieldByName("signature_method"), 77);
  EXPECT_EQ(Check(*v2), std::vector<std::string>{});

  RunTable(
      pkg + "Subject", "",
      {
          {"anonymous_account {}", {}},
          {"user_account { id: " + Q(Rep("a", 50)) + " federation_id: " + Q(Rep("a", 51)) + " }",
           {"user_account.federation_id: Length must be less than or equal to 50"}},
      });
  RunTable(pkg + "Subject.UserAccount", "",
           {{"id: " + Q(Rep("a", 50)) + " federation_id: " + Q(Rep("a", 51)),
             {"federation_id: Length must be less than or equal to 50"}}});
}

// --- private resource paths and token-service subjects ---------------------

TEST(PrivateResourcePath, CountsElementsAndPaths) {
  const std::string type = "tarvon.rozuz.priv.resource.ResourcePath";
  const std::string valid = "path { id: 'i' type: 't' } ";
  RunTable(type, "",
           {
               {"", {"path: Number of elements must be in the range of 1 to 128"}},
               {Repeat(valid, 128), {}},
               {valid + "path { id: 'i' }", {"path[1].type: Field is required"}},
               {valid + "path { id: 'i' type: " + Q(Rep(kZh, 64)) + " }", {}},
               {valid + "path { id: 'i' type: " + Q(Rep(kZh, 65)) + " }",
                {"path[1].type: Length must be less than or equal to 64"}},
           });
  std::unique_ptr<pb::Message> many = Make(type, Repeat(valid, 128) + "path {}");
  EXPECT_EQ(Check(*many),
            (std::vector<std::string>{"path: Number of elements must be in the range of 1 to 128",
                                      "path[128].id: Field is required",
                                      "path[128].type: Field is required"}));
  RunTable("tarvon.rozuz.priv.iam.v1.BindAccessPolicyRequest",
           "on_behalf_of_subject_id: 's' access_policy_binding { access_policy_template_id: 't' }",
           {{"resource_path { " + valid + "path { id: 'i' } }",
             {"resource_path.path[1].type: Field is required"}}});
}

TEST(TokenServiceSubject, Oneof) {
  const std::string type = "tarvon.rozuz.priv.iam.v1.ts.Subject";
  RunTable(type, "",
           {
               {"", {"type: One of the options must be selected"}},
               {"user_account {}", {"user_account.id: Field is required"}},
               {"service_account { id: 'a' }", {}},
           });
  std::unique_ptr<pb::Message> m = Make(type, "user_account {}");
  EXPECT_EQ(CheckUnder(*m, {"service_account"}),
            std::vector<std::string>{"type: One of the options must be selected"});
}

// --- private access bindings -------------------------------------------------

TEST(PrivateAccessBindings, Bindings) {
  const std::string pkg = "tarvon.rozuz.priv.access.";
  RunTable(pkg + "Subject", "",
           {
               {"type: " + Q(Rep("a", 101)),
                {"id: Field is required", "type: Length must be less than or equal to 100"}},
               {"id: " + Q(Rep(kZh, 100)) + " type: 't'", {}},
           });
  std::string types;
  for (int i = 0; i < 11; ++i)
    types += "intended_resource_types: " + Q(i == 2 ? Rep("a", 101) : "t") + " ";
  RunTable(pkg + "AccessBinding", "role_id: 'r'",
           {
               {"", {"subject: Field is required"}},
               {"subject { id: 'i' type: 't' } " + types,
                {"intended_resource_types: Number of elements must be less than or equal to 10",
                 "intended_resource_types[2]: Length must be less than or equal to 100"}},
           });
  RunTable(pkg + "ListAccessBindingsRequest", "resource_id: 'r' private_call: true",
           {
               {"page_size: -1", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_size: 1001", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_size: 0", {}},
               {"page_size: 1000", {}},
           });
}

TEST(PrivateAccessBindings, DeltasSetsAndMetadata) {
  const std::string pkg = "tarvon.rozuz.priv.access.";
  RunTable(
      pkg + "UpdateAccessBindingsRequest", "resource_id: 'r'",
      {
          {"", {"access_binding_deltas: Number of elements must be in the range of 1 to 1000"}},
          {"access_binding_deltas { access_binding { role_id: 'r' subject { id: 'i' type: 't' } } "
           "}",
           {"access_binding_deltas[0].action: Field is required"}},
          {"access_binding_deltas { action: ADD }",
           {"access_binding_deltas[0].access_binding: Field is required"}},
          {"access_binding_deltas { action: REMOVE access_binding { role_id: 'r' subject { type: "
           "'t' } } }",
           {"access_binding_deltas[0].access_binding.subject.id: Field is required"}},
      });
  for (int action : {3, -1}) {
    std::unique_ptr<pb::Message> m = Make(
        pkg + "UpdateAccessBindingsRequest",
        "resource_id: 'r' access_binding_deltas { access_binding { role_id: 'r' subject { id: 'i' "
        "type: 't' } } }");
    pb::Message* d = m->GetReflection()->MutableRepeatedMessage(
        m.get(), m->GetDescriptor()->FindFieldByName("access_binding_deltas"), 0);
    d->GetReflection()->SetEnumValue(d, d->GetDescriptor()->FindFieldByName("action"), action);
    EXPECT_EQ(Check(*m),
              std::vector<std::string>{"access_binding_deltas[0].action: Invalid enum value"});
  }
  // Under a mask naming only resource_id, the list and its count are skipped.
  std::unique_ptr<pb::Message> set = Make(pkg + "SetAccessBindingsRequest",
                                          "resource_id: ''" + Repeat(" access_bindings {}", 1001));
  EXPECT_EQ(CheckUnder(*set, {"resource_id"}),
            std::vector<std::string>{"resource_id: Field is required"});
  RunTable(pkg + "SetAccessBindingsMetadata", "",
           {{"access_bindings { subject { id: 'i' type: 't' } }",
             {"access_bindings[0].role_id: Field is required"}}});
}

// --- private access policies -------------------------------------------------

TEST(PrivateAccessPolicies, PolicyAndTrigger) {
  const std::string type = "tarvon.rozuz.priv.access.AccessPolicy";
  RunTable(
      type, "",
      {
          {"rules { obligations {} } default_rule { obligations {} }",
           {"rules[0].obligations[0].id: Field is required",
            "default_rule.obligations[0].id: Field is required",
            "trigger: One of the options must be selected"}},
          {"resource_trigger {}", {}},
          {"resource_trigger {} rules { obligations { id: 'a' } obligations { id: 'b' } "
           "obligations {} }",
           {"rules[0].obligations[2].id: Field is required"}},
          {"resource_trigger {} rules { " + Repeat("obligations { id: 'a' }", 1000) + " }", {}},
          {"resource_trigger {} default_rule { " + Repeat("obligations { id: 'a' }", 65) + " }",
           {"default_rule.obligations: Number of elements must be less than or equal to 64"}},
      });
  std::unique_ptr<pb::Message> none = Make(type, "");
  EXPECT_EQ(CheckUnder(*none, {"id"}), std::vector<std::string>{});
  EXPECT_EQ(CheckUnder(*none, {"trigger"}), std::vector<std::string>{});
  EXPECT_EQ(CheckUnder(*none, {"resource_trigger"}),
            std::vector<std::string>{"trigger: One of the options must be selected"});
  RunTable("tarvon.rozuz.priv.access.Obligation", "",
           {{"id: " + Q(Rep("a", 50)), {}},
            {"id: " + Q(Rep("a", 51)), {"id: Length must be less than or equal to 50"}}});
}

TEST(PrivateAccessPolicies, BindingMaps) {
  const std::string type = "tarvon.rozuz.priv.access.AccessPolicyBinding";
  RunTable(
      type, "access_policy_template_id: 't'",
      {
          {"parameters { key: 'Key' value: 'v' }",
           {"parameters[Key]: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
          {"parameters { key: " + Q(Rep("a", 64)) + " value: 'v' }",
           {"parameters[" + Rep("a", 64) + "]: Length must be in the range of 1 to 63"}},
          {"parameters { key: 'a' value: 'v' }", {}},
          {"parameters { key: '' value: 'v' }",
           {"parameters: Length must be in the range of 1 to 63",
            "parameters: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
          {"parameters { key: 'k' value: " + Q(Rep("a", 1025)) + " }",
           {"parameters: Length must be less than or equal to 1024"}},
          // The outer key is part of no path and is never tested.
          {"rules_obligations { key: 'Any Key' value { parameters { key: 'Bad' value: 'v' } } }",
           {"rules_obligations.parameters[Bad]: Field does not match the pattern "
            "/[a-z][-_0-9a-z]*/"}},
          {"default_obligations { key: 'x' value { parameters { key: '' value: 'v' } } }",
           {"default_obligations.parameters: Length must be in the range of 1 to 63",
            "default_obligations.parameters: Field does not match the pattern "
            "/[a-z][-_0-9a-z]*/"}},
      });
  for (int n : {64, 65}) {
    std::string entries;
    for (int i = 0; i < n; ++i)
      entries += "parameters { key: 'k" + std::to_string(i) + "' value: 'v' } ";
    std::unique_ptr<pb::Message> m = Make(type, "access_policy_template_id: 't'", entries);
    std::vector<std::string> want;
    if (n == 65) want.push_back("parameters: Number of elements must be less than or equal to 64");
    EXPECT_EQ(Check(*m), want) << n;
  }
}

TEST(PrivateAccessPolicies, Requests) {
  const std::string pkg = "tarvon.rozuz.priv.access.";
  RunTable(pkg + "BindAccessPolicyRequest", "resource_id: 'r'",
           {{"", {"access_policy_binding: Field is required"}}});
  RunTable(pkg + "UnbindAccessPolicyRequest", "resource_id: 'r'",
           {{"access_policy_template_id: " + Q(Rep("a", 500)), {}},
            {"", {"access_policy_template_id: Field is required"}}});
  RunTable(pkg + "ListAccessPolicyBindingsRequest", "resource_id: 'r'",
           {{"page_token: " + Q(Rep("a", 101)),
             {"page_token: Length must be less than or equal to 100"}}});
}

// --- resource manager --------------------------------------------------------

const char kIdPattern[] = "Field does not match the pattern /[a-z][-_0-9a-zA-Z.]*/";
const char kOutOfRange[] = "Value must be in the range of 0 nanos to 4291747199999999999 nanos";

TEST(ResourceManager, Clouds) {
  const std::string pkg = "tarvon.rozuz.resourcemanager.v1.";
  RunTable(pkg + "ListCloudsRequest", "",
           {
               {"", {}},
               {"organization_id: " + Q(Rep("a", 51)),
                {"organization_id: Length must be less than or equal to 50"}},
               {"organization_id: 'Org.ID #1'", {}},
           });
  std::unique_ptr<pb::Message> create = Make(pkg + "CreateRozuzRequest", "");
  EXPECT_EQ(Check(*create),
            (std::vector<std::string>{
                "name: Field is required",
                "name: Field does not match the pattern /[a-z]([-a-z0-9]{0,61}[a-z0-9])?/",
                "organization_id: Field is required"}));
  RunTable(pkg + "CreateRozuzRequest", "name: 'n'",
           {{"organization_id: " + Q(Rep("a", 51)),
             {"organization_id: Length must be less than or equal to 50"}},
            {"organization_id: 'Org.ID'", {}}});
  for (const char* type : {"GetRozuzRequest", "UpdateRozuzRequest", "DeleteRozuzRequest",
                           "ListRozuzOperationsRequest"}) {
    std::unique_ptr<pb::Message> m = Make(pkg + type, "");
    EXPECT_EQ(Check(*m), (std::vector<std::string>{"rozuz_id: Field is required",
                                                   std::string("rozuz_id: ") + kIdPattern}))
        << type;
  }
  RunTable(pkg + "DeleteRozuzMetadata", "", {{"delete_after { seconds: 7258118400 }", {}}});
  RunTable(
      pkg + "DeleteRozuzRequest", "rozuz_id: 'c'",
      {{"delete_after { seconds: 7258118400 }", {std::string("delete_after: ") + kOutOfRange}}});
  RunTable(pkg + "UpdateRozuzRequest", "", {{"update_mask { paths: 'labels' }", {}}});
}

TEST(ResourceManager, FolderIdsPagesAndTexts) {
  const std::string pkg = "tarvon.rozuz.resourcemanager.v1.";
  RunTable(
      pkg + "GetFolderRequest", "",
      {
          {"", {"folder_id: Field is required", std::string("folder_id: ") + kIdPattern}},
          {"folder_id: " + Q(Rep("a", 51)), {"folder_id: Length must be less than or equal to 50"}},
          {"folder_id: " + Q(Rep("a", 50)), {}},
          {"folder_id: '1abc'", {std::string("folder_id: ") + kIdPattern}},
          {"folder_id: 'Abc'", {std::string("folder_id: ") + kIdPattern}},
          {"folder_id: 'aB9-_.x'", {}},
      });
  RunTable(
      pkg + "ListFoldersRequest", "rozuz_id: 'c'",
      {
          {"page_size: 0", {}},
          {"page_size: 1000", {}},
          {"page_size: 1001", {"page_size: Value must be in the range of 0 to 1000"}},
          {"page_size: -1", {"page_size: Value must be in the range of 0 to 1000"}},
          {"page_size: 4294967296", {"page_size: Value must be in the range of 0 to 1000"}},
          {"filter: " + Q(Rep("a", 1000)), {}},
          {"filter: " + Q(Rep("a", 1001)), {"filter: Length must be less than or equal to 1000"}},
      });
}

TEST(ResourceManager, FolderNames) {
  const std::string pkg = "tarvon.rozuz.resourcemanager.v1.";
  const std::string bad =
      "name: Field does not match the pattern /[a-z]([-a-z0-9]{0,61}[a-z0-9])?/";
  std::vector<Case> cases = {
      {"name: 'a'", {}},
      {"name: " + Q("a" + Rep("b", 62)), {}},
      {"name: '-ab'", {bad}},
      {"name: 'ab-'", {bad}},
      {"name: '1ab'", {bad}},
      {"name: 'aBc'", {bad}},
      {"name: 'a_b'", {bad}},
      {"name: 'a.b'", {bad}},
      {"name: " + Q(Rep("a", 64)), {bad}},
      {"name: ''", {"name: Field is required", bad}},
      {"name: 'a' description: " + Q(Rep(kZh, 256)), {}},
  };
  RunTable(pkg + "CreateFolderRequest", "rozuz_id: 'c'", cases);
  RunTable(pkg + "UpdateFolderRequest", "folder_id: 'f'",
           {{"name: ''", {}},
            {"name: 'aBc'",
             {"name: Field does not match the pattern /|[a-z]([-a-z0-9]{0,61}[a-z0-9])?/"}}});
}

TEST(ResourceManager, FolderLabels) {
  const std::string type = "tarvon.rozuz.resourcemanager.v1.CreateFolderRequest";
  const std::string key_bad = "Field does not match the pattern /[a-z][-_0-9a-z]*/";
  std::string many;
  for (int i = 0; i < 65; ++i) many += "labels { key: 'k" + std::to_string(i) + "' value: 'v' } ";
  RunTable(type, "rozuz_id: 'c' name: 'n'",
           {
               {many, {"labels: Number of elements must be less than or equal to 64"}},
               {"labels { key: 'Env' value: 'v' }", {"labels[Env]: " + key_bad}},
               {"labels { key: 'env' value: 'Prod' }",
                {"labels: Field does not match the pattern /[-_0-9a-z]*/"}},
               {"labels { key: 'env' value: '' }", {}},
               {"labels { key: '1env' value: 'v' }", {"labels[1env]: " + key_bad}},
               {"labels { key: '-env' value: 'v' }", {"labels[-env]: " + key_bad}},
               {"labels { key: '' value: 'v' }",
                {"labels: Length must be in the range of 1 to 63", "labels: " + key_bad}},
               {"labels { key: " + Q(Rep("a", 64)) + " value: 'v' }",
                {"labels[" + Rep("a", 64) + "]: Length must be in the range of 1 to 63"}},
               {"labels { key: 'env' value: " + Q(Rep("a", 64)) + " }",
                {"labels: Length must be less than or equal to 63"}},
           });
}

TEST(ResourceManager, FolderDeleteAfterAndUpdateMask) {
  const std::string pkg = "tarvon.rozuz.resourcemanager.v1.";
  const std::vector<Case> cases = {
      {"", {}},
      {"delete_after { seconds: 4291747199 nanos: 999999999 }", {}},
      {"delete_after { seconds: 4291747200 }", {std::string("delete_after: ") + kOutOfRange}},
      {"delete_after { seconds: -1 }", {std::string("delete_after: ") + kOutOfRange}},
      {"delete_after { seconds: 10413792000 }", {std::string("delete_after: ") + kOutOfRange}},
  };
  RunTable(pkg + "DeleteFolderRequest", "folder_id: 'f'", cases);
  RunTable(pkg + "DeleteFolderMetadata", "", cases);
  RunTable(pkg + "UpdateFolderRequest", "",
           {{"update_mask { paths: 'name' }", {}},
            {"", {"folder_id: Field is required", std::string("folder_id: ") + kIdPattern}}});
}

// --- quota manager ----------------------------------------------------------------

TEST(QuotaLimits, Requests) {
  const std::string pkg = "tarvon.rozuz.quotamanager.v1.";
  RunTable(pkg + "GetQuotaLimitRequest", "",
           {
               {"", {"resource: Field is required", "quota_id: Field is required"}},
               {"quota_id: 'q' resource { type: " + Q(Rep("a", 101)) + " }",
                {"resource.id: Field is required",
                 "resource.type: Length must be less than or equal to 100"}},
               {"quota_id: 'q' resource { id: 'i' type: " + Q(Rep("a", 100)) + " }", {}},
               {"resource { id: 'i' type: 't' } quota_id: " + Q(Rep(kZh, 64)), {}},
               {"resource { id: 'i' type: 't' } quota_id: " + Q(Rep("a", 65)),
                {"quota_id: Length must be less than or equal to 64"}},
           });
  std::unique_ptr<pb::Message> empty = Make(pkg + "GetQuotaLimitRequest", "");
  EXPECT_EQ(CheckUnder(*empty, {"quota_id"}),
            std::vector<std::string>{"quota_id: Field is required"});
  RunTable(pkg + "ListQuotaLimitsRequest", "resource { id: 'i' type: 't' } service: 's'",
           {
               {"page_size: 0", {}},
               {"page_size: 1000", {}},
               {"page_size: -1", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_size: 1001", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_size: 4294967296", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_token: " + Q(Rep("a", 2000)), {}},
               {"page_token: " + Q(Rep("a", 2001)),
                {"page_token: Length must be less than or equal to 2000"}},
           });
  RunTable(pkg + "ListServicesRequest", "",
           {{"resource_type: 'compute'", {}}, {"", {"resource_type: Field is required"}}});
  RunTable(pkg + "ListQuotaLimitsResponse", "",
           {
               {"", {}},
               {"resource { id: 'i' }", {"resource.type: Field is required"}},
               {"quota_limits { quota_id: '' }", {}},
           });
}

TEST(QuotaRequests, Requests) {
  const std::string pkg = "tarvon.rozuz.quotamanager.v1.";
  RunTable(pkg + "GetQuotaRequestRequest", "",
           {
               {"", {"quota_request_id: Field is required"}},
               {"quota_request_id: " + Q(Rep("a", 51)),
                {"quota_request_id: Length must be less than or equal to 50"}},
               {"quota_request_id: " + Q(Rep("a", 50)), {}},
           });
  const std::string limit = "desired_quota_limits { quota_id: 'q' desired_limit: 200 } ";
  const std::string range = "Value must be in the range of 0 to 9223372036854776000";
  RunTable(pkg + "CreateQuotaRequestRequest", "",
           {
               {limit, {}},
               {"", {"desired_quota_limits: Number of elements must be in the range of 1 to 1000"}},
               {Repeat(limit, 1001),
                {"desired_quota_limits: Number of elements must be in the range of 1 to 1000"}},
               {"desired_quota_limits { desired_limit: 1 } " + Repeat(limit, 1000),
                {"desired_quota_limits: Number of elements must be in the range of 1 to 1000",
                 "desired_quota_limits[0].quota_id: Field is required"}},
               {"desired_quota_limits { quota_id: 'q' desired_limit: -1 }",
                {"desired_quota_limits[0].desired_limit: " + range}},
               {"desired_quota_limits { quota_id: 'q' desired_limit: 0 }", {}},
               {"desired_quota_limits { quota_id: 'q' desired_limit: -0.0 }", {}},
               {"desired_quota_limits { quota_id: 'q' desired_limit: 9223372036854775808 }", {}},
               {"desired_quota_limits { quota_id: 'q' desired_limit: nan }", {}},
               {"desired_quota_limits { quota_id: 'q' desired_limit: inf }",
                {"desired_quota_limits[0].desired_limit: " + range}},
               {limit + "resource { id: 'i' }", {"resource.type: Field is required"}},
           });
  RunTable(pkg + "CancelQuotaRequestRequest", "quota_request_id: 'r'",
           {
               {"", {"quota_ids: Number of elements must be in the range of 1 to 1000"}},
               {"quota_ids: '' quota_ids: " + Q(Rep("a", 64)) + " quota_ids: " + Q(Rep("a", 65)),
                {"quota_ids[2]: Length must be less than or equal to 64"}},
           });
  RunTable(pkg + "ListQuotaRequestRequest", "",
           {
               {"", {}},
               {"page_token: " + Q(Rep("a", 101)),
                {"page_token: Length must be less than or equal to 100"}},
               {"page_token: " + Q(Rep("a", 100)), {}},
               {"page_size: -1", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_size: 1001", {"page_size: Value must be in the range of 0 to 1000"}},
               {"page_size: 0", {}},
               {"page_size: 1000", {}},
               {"filter: " + Q(Rep(kZh, 1000)), {}},
           });
  RunTable(pkg + "ListQuotaRequestOperationsRequest", "",
           {{"page_size: 5000",
             {"quota_request_id: Field is required",
              "page_size: Value must be in the range of 0 to 1000"}}});
  RunTable(pkg + "ListQuotaRequestResponse", "",
           {
               {"quota_requests { resource { id: 'i' type: 't' } } quota_requests { resource { "
                "type: 't' } }",
                {"quota_requests[1].resource.id: Field is required"}},
               {"quota_requests {} quota_requests { quota_limits { quota_id: '' } }", {}},
           });
}

}  // namespace
}  // namespace tq::lib::validate
