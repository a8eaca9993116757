// Validation of the IAM requests: API-key scopes and expiry, update masks,
// the session of an ephemeral access key, and the oneofs of the token calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/validate/test_util.h"
#include "lib/validate/validator.h"
#include "schema/pool.h"

namespace tq {
namespace {

using lib::validate::testing::Case;
using lib::validate::testing::Check;
using lib::validate::testing::Make;
using lib::validate::testing::Rep;
using lib::validate::testing::RunTable;

const std::string kRequired = "Field is required";
const std::string kUnique = "scopes: Elements must be unique";
const std::string kExpiry =
    "expires_at: Value must be in the range of 0 nanos to 4291747199999999999 nanos";

std::string T(const std::string& name) { return "tarvon.rozuz.iam.v1." + name; }
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string Scopes(const std::vector<std::string>& scopes) {
  std::string out;
  for (const std::string& s : scopes) out += "scopes: " + Quoted(s) + " ";
  return out;
}

TEST(IamValidation, CreateApiKeyScopes) {
  RunTable(
      T("CreateApiKeyRequest"), "",
      {
          {"", {}},
          {Scopes({"a", "b", "a"}), {kUnique}},
          // Scopes are compared byte for byte.
          {Scopes({"a", "A"}), {}},
          {Scopes({Rep("x", 256)}), {}},
          {Scopes({Rep("\\303\\251", 256)}), {}},
          {Scopes({"a", Rep("x", 257)}), {"scopes[1]: Length must be less than or equal to 256"}},
          {"description: " + Quoted(Rep("x", 257)),
           {"description: Length must be less than or equal to 256"}},
      });
}

// Size first, then each element, then uniqueness once.
TEST(IamValidation, CreateApiKeyTooManyLongScopes) {
  std::vector<std::string> scopes;
  for (int i = 0; i < 101; ++i) scopes.push_back(Rep("x", 256) + std::to_string(i % 100));
  std::vector<std::string> want = {"scopes: Number of elements must be less than or equal to 100"};
  for (int i = 0; i < 101; ++i) {
    want.push_back("scopes[" + std::to_string(i) + "]: Length must be less than or equal to 256");
  }
  want.push_back(kUnique);
  auto m = Make(T("CreateApiKeyRequest"), Scopes(scopes));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Check(*m), want);
}

TEST(IamValidation, ApiKeyExpiry) {
  RunTable(T("CreateApiKeyRequest"), "",
           {
               {"expires_at { seconds: -1 }", {kExpiry}},
               {"expires_at { seconds: 0 }", {}},
               {"expires_at { seconds: 4291747199 }", {}},  // 2105-12-31T23:59:59Z
               {"expires_at { seconds: 4291747199 nanos: 999999999 }", {}},
               {"expires_at { seconds: 4291747200 }", {kExpiry}},
           });
}

TEST(IamValidation, UpdateApiKey) {
  RunTable(T("UpdateApiKeyRequest"), "",
           {
               {"",
                {"api_key_id: " + kRequired,
                 "scopes: Number of elements must be in the range of 1 to 100"}},
               {"api_key_id: \"k\" " + Scopes({"a"}), {}},
               {"api_key_id: " + Quoted(Rep("x", 51)) + " " + Scopes({"a", "a"}),
                {"api_key_id: Length must be less than or equal to 50", kUnique}},
               // The mask names the checked fields.
               {"update_mask { paths: \"description\" }", {}},
               {"update_mask { paths: \"description\" } description: " + Quoted(Rep("x", 257)),
                {"description: Length must be less than or equal to 256"}},
               {"update_mask { paths: \"scopes\" }",
                {"scopes: Number of elements must be in the range of 1 to 100"}},
           });
}

TEST(IamValidation, ApiKeyIdsAndPages) {
  for (const std::string type : {"GetApiKeyRequest", "DeleteApiKeyRequest"}) {
    RunTable(T(type), "",
             {
                 {"", {"api_key_id: " + kRequired}},
                 {"api_key_id: " + Quoted(Rep("x", 50)), {}},
                 {"api_key_id: " + Quoted(Rep("x", 51)),
                  {"api_key_id: Length must be less than or equal to 50"}},
             });
  }
  for (const std::string type : {"ListApiKeysRequest", "ListApiKeyScopesRequest"}) {
    RunTable(T(type), "",
             {
                 {"page_size: -1", {"page_size: Value must be in the range of 0 to 1000"}},
                 {"page_size: 1001", {"page_size: Value must be in the range of 0 to 1000"}},
                 {"page_size: 0", {}},
                 {"page_size: 1000", {}},
                 {"page_token: " + Quoted(Rep("x", 2001)),
                  {"page_token: Length must be less than or equal to 2000"}},
             });
  }
}

TEST(IamValidation, EphemeralAccessKey) {
  const std::string range = "session_name: Length must be in the range of 1 to 64";
  const std::string duration = "duration: Value must be in the range of 900s to 3.1536e+07s";
  RunTable("tarvon.rozuz.iam.v1.awscompatibility.CreateEphemeralAccessKeyRequest",
           "session_name: \"s\"",
           {
               {"", {}},
               {"session_name: \"\"", {"session_name: " + kRequired, range}},
               {"session_name: " + Quoted(Rep("x", 64)), {}},
               {"session_name: " + Quoted(Rep("x", 65)), {range}},
               {"subject_id: " + Quoted(Rep("x", 51)),
                {"subject_id: Length must be less than or equal to 50"}},
               {"policy: " + Quoted(Rep("x", 2049)),
                {"policy: Length must be less than or equal to 2048"}},
               {"duration { seconds: 900 }", {}},
               {"duration { seconds: 31536000 }", {}},
               {"duration { seconds: 31536000 nanos: 999999999 }", {}},
               {"duration { seconds: 899 }", {duration}},
               {"duration { seconds: 899 nanos: 999999999 }", {duration}},
               {"duration { seconds: 31536001 }", {duration}},
               {"duration { seconds: -900 }", {duration}},
           });
}

TEST(IamValidation, TokenOneofs) {
  RunTable(
      T("CreateIamTokenRequest"), "",
      {
          {"", {"identity: One of the options must be selected"}},
          // A member set to the empty text counts as set.
          {"tarvon_tessaly_oauth_token: \"\"", {}},
          {"jwt: " + Quoted(Rep("x", 8000)), {}},
          {"jwt: " + Quoted(Rep("x", 8001)), {"jwt: Length must be less than or equal to 8000"}},
      });
  RunTable(T("RevokeIamTokenRequest"), "",
           {
               {"", {"iam_token: " + kRequired}},
               {"iam_token: " + Quoted(Rep("x", 4097)),
                {"iam_token: Length must be less than or equal to 4096"}},
           });
}

TEST(IamValidation, AccessKeys) {
  const std::string aws = "tarvon.rozuz.iam.v1.awscompatibility.";
  for (const std::string type : {"GetAccessKeyRequest", "DeleteAccessKeyRequest",
                                 "ListAccessKeyOperationsRequest", "UpdateAccessKeyRequest"}) {
    RunTable(aws + type, "",
             {
                 {"", {"access_key_id: " + kRequired}},
                 {"access_key_id: " + Quoted(Rep("x", 51)),
                  {"access_key_id: Length must be less than or equal to 50"}},
             });
  }
  RunTable(aws + "ListAccessKeysRequest", "",
           {
               // The service account is optional here.
               {"", {}},
               {"page_size: 1001", {"page_size: Value must be in the range of 0 to 1000"}},
           });
  RunTable(aws + "CreateAccessKeyRequest", "",
           {
               {"", {}},
               {"description: " + Quoted(Rep("x", 257)),
                {"description: Length must be less than or equal to 256"}},
           });
}

// Lengths count characters, the mask decides what is visited, and several
// violations come in field-number order.
TEST(IamValidation, AccessKeyEdges) {
  const std::string aws = "tarvon.rozuz.iam.v1.awscompatibility.";
  const std::string range = "page_size: Value must be in the range of 0 to 1000";
  RunTable(aws + "GetAccessKeyRequest", "",
           {
               {"access_key_id: " + Quoted(Rep("\xc3\xa9", 50)), {}},
               {"access_key_id: " + Quoted(Rep("x", 50)), {}},
           });
  RunTable(aws + "ListAccessKeysRequest", "",
           {
               {"page_size: -1", {range}},
               {"page_size: 0", {}},
               {"page_size: 1000", {}},
               {"page_token: " + Quoted(Rep("x", 2001)),
                {"page_token: Length must be less than or equal to 2000"}},
               {"service_account_id: " + Quoted(Rep("x", 51)) + " page_size: 2000",
                {"service_account_id: Length must be less than or equal to 50", range}},
           });
  RunTable(aws + "ListAccessKeyOperationsRequest", R"(access_key_id: "k")",
           {{"page_size: 1001", {range}}, {"page_size: -1", {range}}});
  RunTable(aws + "UpdateAccessKeyRequest", "",
           {
               {R"(update_mask { paths: "description" })", {}},
               {"update_mask {}", {"access_key_id: " + kRequired}},
           });
}

TEST(IamValidation, FederatedCredentialPages) {
  const std::string workload = "tarvon.rozuz.iam.v1.workload.";
  const std::string range = "page_size: Value must be in the range of 0 to 1000";
  RunTable(workload + "ListFederatedCredentialsRequest", R"(service_account_id: "sa")",
           {{"page_size: 1000", {}}, {"page_size: 1001", {range}}, {"page_size: -5", {range}}});
  for (const std::string type :
       {"GetFederatedCredentialRequest", "DeleteFederatedCredentialRequest"}) {
    RunTable(workload + type, "",
             {
                 {"", {"federated_credential_id: " + kRequired}},
                 {"federated_credential_id: " + Quoted(Rep("x", 51)),
                  {"federated_credential_id: Length must be less than or equal to 50"}},
             });
  }
  RunTable(workload + "CreateFederatedCredentialRequest",
           R"(service_account_id: "sa" federation_id: "f")",
           {{"external_subject_id: " + Quoted(Rep("x", 1000)), {}}});
}

TEST(IamValidation, OidcFederationEdges) {
  const std::string oidc = "tarvon.rozuz.iam.v1.workload.oidc.";
  const std::string folder = "folder_id: Field does not match the pattern /[a-z][-_0-9a-zA-Z.]*/";
  const std::string name =
      "name: Field does not match the pattern /[a-z]([-a-z0-9]{0,61}[a-z0-9])?/";
  const std::string audiences = "audiences: Number of elements must be in the range of 1 to 100";
  const std::string valid =
      R"(folder_id: "tf1" name: "fed" issuer: "https://i" jwks_url: "https://j" )";
  std::string hundred, hundred_one;
  for (int i = 0; i < 100; ++i) hundred += "audiences: " + Quoted(Rep("a", 255)) + " ";
  hundred_one = hundred + "audiences: \"a\"";
  RunTable(
      oidc + "CreateFederationRequest", valid,
      {
          {R"(audiences: "a" name: "f")", {}},
          {"audiences: \"a\" name: " + Quoted("a" + Rep("b", 62)), {}},
          {"audiences: \"a\" name: " + Quoted("a" + Rep("b", 63)), {name}},
          {R"(audiences: "a" name: "fed-")", {name}},
          {R"(audiences: "a" name: "1fed")", {name}},
          {R"(audiences: "a" name: "feD")", {name}},
          {R"(audiences: "a" folder_id: "aZ9.-_Q")", {}},
          {R"(audiences: "a" folder_id: "9a")", {folder}},
          {R"(audiences: "a" folder_id: "Ab")", {folder}},
          {"audiences: \"a\" folder_id: " + Quoted("a" + Rep("b", 50)),
           {"folder_id: Length must be less than or equal to 50"}},
          {hundred, {}},
          {hundred_one, {audiences}},
          {R"(audiences: "a" audiences: "b" audiences: "")",
           {"audiences[2]: Length must be in the range of 1 to 255"}},
          {"audiences: " + Quoted(Rep("a", 256)),
           {"audiences[0]: Length must be in the range of 1 to 255"}},
          // Labels carry no rule.
          {R"(audiences: "a" labels { key: "Bad Key!" value: "" } labels { key: "" value: "V" })",
           {}},
          {"audiences: \"a\" issuer: " + Quoted(Rep("i", 8000)) +
               " jwks_url: " + Quoted(Rep("j", 8000)),
           {}},
          {"audiences: \"a\" issuer: " + Quoted(Rep("i", 8001)) +
               " jwks_url: " + Quoted(Rep("j", 8001)),
           {"issuer: Length must be less than or equal to 8000",
            "jwks_url: Length must be less than or equal to 8000"}},
      });
  RunTable(oidc + "UpdateFederationRequest", "",
           {
               {R"(federation_id: "f")", {name, audiences}},
               {R"(update_mask { paths: "description" })", {}},
               {"update_mask { paths: \"jwks_url\" } jwks_url: " + Quoted(Rep("j", 8001)),
                {"jwks_url: Length must be less than or equal to 8000"}},
           });
  for (const std::string type : {"GetFederationRequest", "DeleteFederationRequest"}) {
    RunTable(oidc + type, "",
             {
                 {"", {"federation_id: " + kRequired}},
                 {"federation_id: " + Quoted(Rep("x", 51)),
                  {"federation_id: Length must be less than or equal to 50"}},
             });
  }
  RunTable(oidc + "ListFederationsRequest", "",
           {
               {"", {"folder_id: " + kRequired, folder}},
               {R"(folder_id: "tf1" page_size: 1001)",
                {"page_size: Value must be in the range of 0 to 1000"}},
               {"folder_id: \"tf1\" page_token: " + Quoted(Rep("x", 2001)),
                {"page_token: Length must be less than or equal to 2000"}},
           });
}

TEST(IamValidation, FederatedCredentials) {
  const std::string workload = "tarvon.rozuz.iam.v1.workload.";
  RunTable(workload + "ListFederatedCredentialsRequest", "",
           {{"", {"service_account_id: " + kRequired}}});
  RunTable(workload + "CreateFederatedCredentialRequest", "",
           {
               {"", {"service_account_id: " + kRequired, "federation_id: " + kRequired}},
               {"service_account_id: \"sa\" federation_id: \"f\" external_subject_id: " +
                    Quoted(Rep("x", 1001)),
                {"external_subject_id: Length must be less than or equal to 1000"}},
           });
}

TEST(IamValidation, OidcFederations) {
  const std::string oidc = "tarvon.rozuz.iam.v1.workload.oidc.";
  const std::string folder = "folder_id: Field does not match the pattern /[a-z][-_0-9a-zA-Z.]*/";
  const std::string name =
      "name: Field does not match the pattern /[a-z]([-a-z0-9]{0,61}[a-z0-9])?/";
  const std::string audiences = "audiences: Number of elements must be in the range of 1 to 100";
  RunTable(
      oidc + "CreateFederationRequest",
      R"(folder_id: "tf1" name: "fed" audiences: "a" issuer: "https://i" jwks_url: "https://j")",
      {
          {"", {}},
          {R"(folder_id: "1b" name: "Fed-")", {folder, name}},
          {R"(audiences: "")", {"audiences[1]: Length must be in the range of 1 to 255"}},
      });
  RunTable(oidc + "CreateFederationRequest", "",
           {{"",
             {"folder_id: " + kRequired, folder, "name: " + kRequired, name, audiences,
              "issuer: " + kRequired, "jwks_url: " + kRequired}}});
  RunTable(oidc + "UpdateFederationRequest", R"(federation_id: "f" audiences: "a")",
           {
               {"", {name}},
               {R"(name: "ok")", {}},
           });
  RunTable(oidc + "ListFederationsRequest", R"(folder_id: "tf1")",
           {
               {"", {}},
               {"page_size: -1", {"page_size: Value must be in the range of 0 to 1000"}},
           });
}

// Key violations name the entry; value violations name the map alone.
TEST(IamValidation, ServiceAccountLabels) {
  RunTable(T("CreateServiceAccountRequest"), R"(folder_id: "tf1" name: "sa")",
           {
               {R"(labels { key: "env" value: "prod" })", {}},
               {R"(labels { key: "Env" value: "prod" })",
                {"labels[Env]: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
               {R"(labels { key: "env" value: "Prod" })",
                {"labels: Field does not match the pattern /[-_0-9a-z]*/"}},
               {"labels { key: " + Quoted(Rep("k", 64)) + " value: \"v\" }",
                {"labels[" + Rep("k", 64) + "]: Length must be in the range of 1 to 63"}},
               // An empty key prints no brackets.
               {R"(labels { key: "" value: "v" })",
                {"labels: Length must be in the range of 1 to 63",
                 "labels: Field does not match the pattern /[a-z][-_0-9a-z]*/"}},
           });
}

TEST(IamValidation, SubjectDetails) {
  RunTable(T("BatchGetSubjectsRequest"), "",
           {
               {"", {"subject_ids: Number of elements must be in the range of 1 to 1000"}},
               {Rep("subject_ids: \"a\" ", 1000), {}},
               {Rep("subject_ids: \"a\" ", 1001),
                {"subject_ids: Number of elements must be in the range of 1 to 1000"}},
               {"subject_ids: \"a\" filter: " + Quoted(Rep("x", 10001)),
                {"filter: Length must be less than or equal to 10000"}},
           });
  RunTable(T("ListSubjectsRequest"), "",
           {
               {"", {"resource_context: " + kRequired}},
               {"resource_context {}",
                {"resource_context.id: " + kRequired, "resource_context.type: " + kRequired}},
               {R"(resource_context { id: "r" type: "t" } page_size: -5)", {}},
               {R"(resource_context { id: "r" type: "t" } page_size: 1001)",
                {"page_size: Value must be less than or equal to 1000"}},
           });
  RunTable(T("GetSubjectRequest"), "",
           {{R"(field_mask { paths: "name" })", {"subject_id: " + kRequired}}});
}

TEST(IamValidation, OAuthClients) {
  const std::string name =
      "name: Field does not match the pattern /[a-z]([-a-z0-9]{0,61}[a-z0-9])?/";
  RunTable(T("CreateOAuthClientRequest"), "",
           {{"pkce_required: true",
             {"name: " + kRequired, name, "folder_id: " + kRequired,
              "folder_id: Field does not match the pattern /[a-z][-_0-9a-zA-Z.]*/"}}});
  RunTable(T("CreateOAuthClientRequest"), R"(name: "c" folder_id: "tf1")",
           {
               {R"(scopes: "a" scopes: "b c")",
                {R"(scopes[1]: Field does not match the pattern /[!#-\[\]-~]+/)"}},
               {R"(scopes: "")", {R"(scopes[0]: Field does not match the pattern /[!#-\[\]-~]+/)"}},
           });
  RunTable(T("ListOAuthClientsRequest"), "",
           {
               {"", {}},
               {R"(folder_id: "1b")",
                {"folder_id: Field does not match the pattern /([a-z][-_0-9a-zA-Z.]*)?/"}},
               {"folder_id: " + Quoted(Rep("x", 51)),
                {"folder_id: Length must be less than or equal to 50"}},
           });
  RunTable(T("UpdateOAuthClientRequest"), R"(scopes: "a")",
           {
               {R"(update_mask { paths: "scopes" })", {}},
               {"", {"oauth_client_id: " + kRequired, "name: " + kRequired, name}},
           });
}

TEST(IamValidation, RefreshTokens) {
  RunTable(T("RevokeRefreshTokenRequest"), "",
           {
               {"", {"filter: One of the options must be selected"}},
               {"refresh_token_id: " + Quoted(Rep("x", 51)),
                {"refresh_token_id: Length must be less than or equal to 50"}},
               {"refresh_token: " + Quoted(Rep("x", 1001)),
                {"refresh_token: Length must be less than or equal to 1000"}},
               {"revoke_filter {}", {}},
               {"revoke_filter { client_instance_info: " + Quoted(Rep("x", 1001)) + " }",
                {"revoke_filter.client_instance_info: Length must be less than or equal to 1000"}},
           });
  RunTable(T("ListRefreshTokensRequest"), "",
           {
               {"page_size: 0", {}},
               {"page_size: 1001", {"page_size: Value must be in the range of 0 to 1000"}},
           });
}

}  // namespace
}  // namespace tq
