#include "commands/kit/access_binding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "lib/errors/client_error.h"
#include "schema/pool.h"
#include "sdk/sdk_test_util.h"
#include "sdk/services/iam/iam.h"
#include "tarvon/rozuz/iam/v1/service_account.pb.h"
#include "tarvon/rozuz/iam/v1/service_account_service.pb.h"
#include "tarvon/rozuz/iam/v1/service_control_service.pb.h"
#include "tarvon/rozuz/iam/v1/user_account.pb.h"

namespace tq::commands::kit {
namespace {

namespace errors = lib::errors;
using ::testing::ElementsAre;

// A run without a real container: counts the SDK requests.
class FakeEnv final : public RunEnv {
 public:
  errors::Result<std::shared_ptr<const sdk::Connector>> SDK() override {
    ++sdk_calls;
    if (sdk_error) return sdk_error;
    return connector;
  }
  sdk::Context CallContext() override { return sdk::Context::Background(); }
  std::string FolderID() override { return "folder1"; }
  std::string CloudID() override { return "cloud1"; }
  bool Interactive() override { return interactive; }
  std::istream& Stdin() override { return in; }
  std::ostream& Stderr() override { return err; }

  std::shared_ptr<const sdk::Connector> connector;
  errors::Error sdk_error;
  int sdk_calls = 0;
  bool interactive = false;
  std::istringstream in;
  std::ostringstream err;
};

std::string Text(const errors::Error& err) { return err ? err.Text() : ""; }

// Typed messages are LITE: their text goes through the schema's pool.
std::string Debug(const google::protobuf::MessageLite& m) {
  return schema::ToDynamic(m)->ShortDebugString();
}

TEST(SetTest, OneBindingPerOccurrenceWithItsOwnGivenMarks) {
  cli::FlagSet fs("set");
  Set set;
  set.BindFlags(fs);
  ASSERT_TRUE(fs.Parse({"--access-binding", "role=viewer,subject=userAccount:u1",
                        "--access-binding", "role=editor,all-authenticated-users", "-y"})
                  .ok());
  ASSERT_EQ(set.bindings().size(), 2u);
  EXPECT_TRUE(set.yes());
  const Binding& first = set.bindings()[0];
  const Binding& second = set.bindings()[1];
  EXPECT_TRUE(first.changed("subject"));
  EXPECT_FALSE(first.changed("all-authenticated-users"));
  EXPECT_FALSE(second.changed("subject")) << "a property counts only in its own occurrence";
  EXPECT_TRUE(second.AllAuthenticatedUsers);
  EXPECT_FALSE(set.Validate());

  FakeEnv env;
  auto values = set.Values(env);
  ASSERT_TRUE(values.ok()) << values.error();
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ(Debug((*values)[0]),
            "role_id: \"viewer\" subject { id: \"u1\" type: \"userAccount\" }");
  EXPECT_EQ(Debug((*values)[1]),
            "role_id: \"editor\" subject { id: \"allAuthenticatedUsers\" type: \"system\" }");
  EXPECT_EQ(env.sdk_calls, 0) << "nothing to resolve, no SDK";
}

TEST(SetTest, HelpAndUnknownProperties) {
  cli::FlagSet fs("set");
  Set set;
  set.BindFlags(fs);
  const cli::Flag* f = fs.Lookup("access-binding");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->usage,
            "Access binding to set. Can be used multiple times.\nPossible property names:\n"
            "role\tBinding role ID.\n"
            "service-account-id\tService account, whose access will be updated.\n"
            "service-account-name\tService account, whose access will be updated.\n"
            "user-account-id\tUser account, whose access will be updated.\n"
            "user-tarvon-login\tUser account, whose access will be updated.\n"
            "all-authenticated-users\tAccess will be updated for all authenticated users\n"
            "group-members\tUpdate access for members of the group with specified ID\n"
            "organization-users\tUpdate access for users of organization with specified ID\n"
            "federation-users\tUpdate access for users of federation with specified ID\n"
            "subject\tSubject whose access will be updated; in TYPE:ID format, e.g. "
            "userAccount:<ID>, serviceAccount:<ID>, system:<ID>.\n");
  EXPECT_EQ(fs.Lookup("yes")->shorthand, "y");
  cli::Error err = fs.Parse({"--access-binding", "role=r,agent=a:b"});
  ASSERT_FALSE(err.ok());
  EXPECT_NE(err.message().find("unknown property 'agent'"), std::string::npos) << err.message();
}

TEST(SetTest, NoBindingsIsAnEmptyList) {
  cli::FlagSet fs("set");
  Set set;
  set.BindFlags(fs);
  ASSERT_TRUE(fs.Parse({}).ok());
  EXPECT_FALSE(set.Validate());
  FakeEnv env;
  EXPECT_TRUE(set.Values(env)->empty());
}

TEST(BindingTest, ValidateReportsTheRoleFirst) {
  struct Case {
    std::vector<std::string> given;
    bool agent;
    const char* error;
  } cases[] = {
      {{}, false, "flag 'role' should be set"},
      {{"subject"}, false, "flag 'role' should be set"},
      {{"role"},
       false,
       "exactly one of '--subject', '--service-account-id', '--service-account-name', "
       "'--user-account-id', '--user-tarvon-login', '--all-authenticated-users', "
       "'--group-members', '--organization-users' or '--federation-users' should be set, but "
       "nothing is set"},
      {{"role", "subject", "group-members"},
       false,
       "exactly one of '--subject', '--service-account-id', '--service-account-name', "
       "'--user-account-id', '--user-tarvon-login', '--all-authenticated-users', "
       "'--group-members', '--organization-users' or '--federation-users' should be set, but "
       "'--subject' and '--group-members' are set"},
      {{"role", "agent"}, true, ""},
      {{"role"},
       true,
       "exactly one of '--subject', '--service-account-id', '--service-account-name', "
       "'--user-account-id', '--user-tarvon-login', '--all-authenticated-users', "
       "'--group-members', '--organization-users', '--federation-users' or '--agent' should be "
       "set, but nothing is set"},
  };
  for (const Case& c : cases) {
    Binding b;
    std::vector<std::string> given = c.given;
    b.changed = [given](std::string_view n) {
      return std::find(given.begin(), given.end(), n) != given.end();
    };
    EXPECT_EQ(Text(b.Validate(c.agent)), c.error);
  }
}

TEST(BindingTest, SubjectForms) {
  struct Case {
    std::function<void(Binding&)> fill;
    const char* type;
    const char* id;
  } cases[] = {
      {[](Binding& b) { b.ServiceAccountID = "sa1"; }, "serviceAccount", "sa1"},
      {[](Binding& b) { b.UserAccountID = "u1"; }, "userAccount", "u1"},
      {[](Binding& b) { b.GroupID = "g1"; }, "group", "g1"},
      {[](Binding& b) { b.OrganizationID = "o1"; }, "system", "group:organization:o1:users"},
      {[](Binding& b) { b.FederationID = "f1"; }, "system", "group:federation:f1:users"},
      {[](Binding& b) { b.Subject = "system:group:federation:f1:users"; }, "system",
       "group:federation:f1:users"},
      {[](Binding& b) { b.Subject = "userAccount:u1"; }, "userAccount", "u1"},
  };
  for (const Case& c : cases) {
    Binding b;
    b.Role = "viewer";
    c.fill(b);
    auto v = b.Value();
    ASSERT_TRUE(v.ok()) << v.error();
    EXPECT_EQ(v->role_id(), "viewer");
    EXPECT_EQ(v->subject().type(), c.type);
    EXPECT_EQ(v->subject().id(), c.id);
    EXPECT_EQ(v->cel_expression(), "");
  }
  for (const char* bad : {"", "userAccount", "userAccount:", ":u1"}) {
    Binding b;
    b.Subject = bad;
    EXPECT_EQ(Text(b.Value().error()),
              std::string("expect subject in TYPE:ID format, but got \"") + bad + "\"");
  }
}

TEST(SetTest, AnEmptyNameFailsInValueWithTheFlagPrefix) {
  cli::FlagSet fs("set");
  Set set;
  set.BindFlags(fs);
  ASSERT_TRUE(fs.Parse({"--access-binding", "role=r,service-account-name="}).ok());
  EXPECT_FALSE(set.Validate());
  FakeEnv env;
  auto v = set.Values(env);
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().Text(),
            "flag --access-binding expect subject in TYPE:ID format, but got \"\"");
  EXPECT_EQ(env.sdk_calls, 0);
}

TEST(SetTest, Confirm) {
  struct Case {
    bool interactive;
    bool yes;
    const char* answer;
    bool proceed;
    const char* err;
  } cases[] = {
      {false, false, "", true, "WARN: All current access-bindings will be deleted.\n"},
      {true, true, "", true, "WARN: All current access-bindings will be deleted.\n"},
      {true, false, "y\n", true,
       "WARN: All current access-bindings will be deleted. Are you sure?[y/N] "},
      {true, false, "\n", false,
       "WARN: All current access-bindings will be deleted. Are you sure?[y/N] The operation was "
       "canceled.\n"},
      {true, false, "no\n", false,
       "WARN: All current access-bindings will be deleted. Are you sure?[y/N] The operation was "
       "canceled.\n"},
  };
  for (const Case& c : cases) {
    cli::FlagSet fs("set");
    Set set;
    set.BindFlags(fs);
    ASSERT_TRUE(
        fs.Parse(c.yes ? std::vector<std::string>{"--yes"} : std::vector<std::string>{}).ok());
    FakeEnv env;
    env.interactive = c.interactive;
    env.in.str(c.answer);
    auto proceed = set.Confirm(env);
    ASSERT_TRUE(proceed.ok()) << proceed.error();
    EXPECT_EQ(*proceed, c.proceed) << c.answer;
    EXPECT_EQ(env.err.str(), c.err);
  }
}

TEST(UpdateTest, OneDeltaWithTheAgentFlag) {
  cli::FlagSet fs("add");
  Update u;
  u.Action = tarvon::rozuz::access::ADD;
  u.BindFlags(fs);
  ASSERT_NE(fs.Lookup("agent"), nullptr);
  ASSERT_TRUE(fs.Parse({"--role", "viewer", "--group-members", "g1"}).ok());
  EXPECT_FALSE(u.Validate());
  FakeEnv env;
  auto deltas = u.Deltas(env);
  ASSERT_TRUE(deltas.ok()) << deltas.error();
  ASSERT_EQ(deltas->size(), 1u);
  EXPECT_EQ(
      Debug((*deltas)[0]),
      "action: ADD access_binding { role_id: \"viewer\" subject { id: \"g1\" type: \"group\" } }");
}

TEST(UpdateTest, BadAgentFailsAfterTheSdkWithoutACall) {
  for (const char* agent : {"svc:", "svc", ":ms"}) {
    cli::FlagSet fs("remove");
    Update u;
    u.Action = tarvon::rozuz::access::REMOVE;
    u.BindFlags(fs);
    ASSERT_TRUE(fs.Parse({"--role", "viewer", "--agent", agent}).ok());
    EXPECT_FALSE(u.Validate());
    FakeEnv env;
    auto deltas = u.Deltas(env);
    EXPECT_EQ(Text(deltas.error()),
              std::string("expect agent in SERVICE_ID:MICROSERVICE_ID format, but got \"") + agent +
                  "\"");
    EXPECT_EQ(env.sdk_calls, 1);
  }
}

TEST(UpdateTest, SdkErrorIsReturnedUnchanged) {
  Binding b;
  b.UserLogin = "alice";
  FakeEnv env;
  env.sdk_error = errors::New("failed to initialize SDK: no credentials");
  EXPECT_EQ(b.Resolve(env), env.sdk_error);
}

class ResolveTest : public sdk::testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    auto sdk = sdk::Sdk::Build(Ctx(), {sdk::WithCredentials(sdk::NoCredentials()),
                                       sdk::WithEndpointsResolver(sdk::testing::PlaintextResolver(
                                           fake_.address(), {"tarvon.rozuz"}))});
    ASSERT_TRUE(sdk.ok()) << sdk.error();
    env_.connector = *sdk;
  }
  FakeEnv env_;
};

TEST_F(ResolveTest, NameLoginAndAgentBecomeIds) {
  namespace iam = sdk::services::iam;
  tarvon::rozuz::iam::v1::ListServiceAccountsResponse accounts;
  auto* sa = accounts.add_service_accounts();
  sa->set_id("sa-id");
  sa->set_name("robot");
  ASSERT_TRUE(
      fake_.Script("/tarvon.rozuz.iam.v1.ServiceAccountService/List", fakes::Reply::Ok(accounts)));
  tarvon::rozuz::iam::v1::UserAccount user;
  user.set_id("u-id");
  ASSERT_TRUE(fake_.Script("/tarvon.rozuz.iam.v1.TarvonTessalyUserAccountService/GetByLogin",
                           fakes::Reply::Ok(user)));
  tarvon::rozuz::iam::v1::ServiceAgent agent;
  agent.set_service_account_id("agent-sa");
  ASSERT_TRUE(fake_.Script("/tarvon.rozuz.iam.v1.ServiceControlService/ResolveAgent",
                           fakes::Reply::Ok(agent)));

  Binding by_name;
  by_name.ServiceAccountName = "robot";
  ASSERT_FALSE(by_name.Resolve(env_));
  EXPECT_EQ(by_name.ServiceAccountID, "sa-id");
  auto list = fake_.Calls("/tarvon.rozuz.iam.v1.ServiceAccountService/List");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NE(list[0].requests[0]->ShortDebugString().find("folder_id: \"folder1\""),
            std::string::npos);

  Binding by_login;
  by_login.UserLogin = "alice";
  ASSERT_FALSE(by_login.Resolve(env_));
  EXPECT_EQ(by_login.UserAccountID, "u-id");
  EXPECT_EQ(by_login.Value()->subject().id(), "u-id");

  Binding by_agent;
  by_agent.Agent = "svc:ms";
  ASSERT_FALSE(by_agent.Resolve(env_));
  EXPECT_EQ(by_agent.ServiceAccountID, "agent-sa");
  auto resolve = fake_.Calls("/tarvon.rozuz.iam.v1.ServiceControlService/ResolveAgent");
  ASSERT_EQ(resolve.size(), 1u);
  EXPECT_EQ(resolve[0].requests[0]->ShortDebugString(),
            "service_id: \"svc\" microservice_id: \"ms\" resource { id: \"cloud1\" type: "
            "\"resource-manager.rozuz\" }");
}

TEST_F(ResolveTest, AMissingNameIsTheResolversError) {
  ASSERT_TRUE(
      fake_.Script("/tarvon.rozuz.iam.v1.ServiceAccountService/List",
                   fakes::Reply::Ok(tarvon::rozuz::iam::v1::ListServiceAccountsResponse())));
  Binding b;
  b.ServiceAccountName = "ghost";
  errors::Error err = b.Resolve(env_);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Text().find("ghost"), std::string::npos) << err.Text();
  EXPECT_EQ(b.ServiceAccountID, "");
}

}  // namespace
}  // namespace tq::commands::kit
