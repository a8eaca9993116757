#include "commands/kit/access_binding.h"

#include "framework/clierrors.h"
#include "interactive/interactive.h"
#include "lib/errors/client_error.h"
#include "lib/errors/panic.h"
#include "reqbuild/legacyflags/checks.h"
#include "sdk/resolvers.h"
#include "sdk/services/iam/iam.h"

namespace tq::commands::kit {

namespace errors = lib::errors;
namespace iam = sdk::services::iam;

namespace {

constexpr char kRole[] = "role";
constexpr char kAgent[] = "agent";
constexpr char kWarning[] = "WARN: All current access-bindings will be deleted.";

// The first ":" splits; both sides must be non-empty.
bool SplitPair(std::string_view text, std::string* left, std::string* right) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  *left = std::string(text.substr(0, colon));
  *right = std::string(text.substr(colon + 1));
  return !left->empty() && !right->empty();
}

}  // namespace

const std::vector<std::string>& SubjectFlags() {
  static const std::vector<std::string> names = {
      "subject",         "service-account-id", "service-account-name",
      "user-account-id", "user-tarvon-login",  "all-authenticated-users",
      "group-members",   "organization-users", "federation-users"};
  return names;
}

void FlagBinder::StringVar(std::string* p, std::string_view name, std::string_view value,
                           std::string_view usage) const {
  if (cli_ != nullptr) {
    cli_->StringVarP(p, name, "", std::string(value), usage);
  } else {
    kv_->StringVar(p, name, std::string(value), usage);
  }
}

void FlagBinder::BoolVar(bool* p, std::string_view name, bool value, std::string_view usage) const {
  if (cli_ != nullptr) {
    cli_->BoolVarP(p, name, "", value, usage);
  } else {
    kv_->BoolVar(p, name, value, usage);
  }
}

void Binding::Bind(const FlagBinder& binder, bool with_agent) {
  binder.StringVar(&Role, kRole, "", "Binding role ID.");
  binder.StringVar(&ServiceAccountID, "service-account-id", "",
                   "Service account, whose access will be updated.");
  binder.StringVar(&ServiceAccountName, "service-account-name", "",
                   "Service account, whose access will be updated.");
  binder.StringVar(&UserAccountID, "user-account-id", "",
                   "User account, whose access will be updated.");
  binder.StringVar(&UserLogin, "user-tarvon-login", "",
                   "User account, whose access will be updated.");
  if (with_agent) {
    binder.StringVar(&Agent, kAgent, "",
                     "Agent service account, whose access will be updated; in "
                     "SERVICE_ID:MICROSERVICE_ID format.");
  }
  binder.BoolVar(&AllAuthenticatedUsers, "all-authenticated-users", false,
                 "Access will be updated for all authenticated users");
  binder.StringVar(&GroupID, "group-members", "",
                   "Update access for members of the group with specified ID");
  binder.StringVar(&OrganizationID, "organization-users", "",
                   "Update access for users of organization with specified ID");
  binder.StringVar(&FederationID, "federation-users", "",
                   "Update access for users of federation with specified ID");
  binder.StringVar(&Subject, "subject", "",
                   "Subject whose access will be updated; in TYPE:ID format, e.g. "
                   "userAccount:<ID>, serviceAccount:<ID>, system:<ID>.");
}

errors::Error Binding::Validate(bool with_agent) const {
  reqbuild::legacyflags::FlagSet fs(changed);
  if (errors::Error err = reqbuild::legacyflags::FlagMustBeChanged(fs, kRole)) return err;
  std::vector<std::string> subjects = SubjectFlags();
  if (with_agent) subjects.push_back(kAgent);
  return reqbuild::legacyflags::ExactlyOneFlagChanged(fs, subjects);
}

errors::Error Binding::Resolve(RunEnv& env) {
  if (ServiceAccountName.empty() && UserLogin.empty() && Agent.empty()) return nullptr;
  auto sdk = env.SDK();
  if (!sdk.ok()) return sdk.error();
  const sdk::Context ctx = env.CallContext();
  if (!ServiceAccountName.empty()) {
    iam::ServiceAccountResolver resolver(ServiceAccountName,
                                         sdk::services::Client<iam::ServiceAccountService>(*sdk),
                                         {sdk::resolvers::FolderID(env.FolderID())});
    if (errors::Error err = resolver.Run(ctx)) return err;
    ServiceAccountID = resolver.ID();
  }
  if (!UserLogin.empty()) {
    sdk::services::Client<iam::TarvonTessalyUserAccountService> users(*sdk);
    tarvon::rozuz::iam::v1::GetUserAccountByLoginRequest request;
    request.set_login(UserLogin);
    auto account = users.Call<iam::TarvonTessalyUserAccountService::GetByLogin>(ctx, request);
    if (!account.ok()) return account.error();
    UserAccountID = account->id();
  }
  if (!Agent.empty()) {
    std::string service, microservice;
    if (!SplitPair(Agent, &service, &microservice)) {
      return errors::ClientErrorf("expect agent in SERVICE_ID:MICROSERVICE_ID format, but got %q",
                                  Agent);
    }
    sdk::services::Client<iam::ServiceControlService> control(*sdk);
    tarvon::rozuz::iam::v1::ResolveServiceAgentRequest request;
    request.set_service_id(service);
    request.set_microservice_id(microservice);
    request.mutable_resource()->set_id(env.CloudID());
    request.mutable_resource()->set_type("resource-manager.rozuz");
    auto agent = control.Call<iam::ServiceControlService::ResolveAgent>(ctx, request);
    if (!agent.ok()) return agent.error();
    ServiceAccountID = agent->service_account_id();
  }
  return nullptr;
}

errors::Result<AccessBinding> Binding::Value() const {
  std::string subject;
  if (!ServiceAccountID.empty()) {
    subject = "serviceAccount:" + ServiceAccountID;
  } else if (!UserAccountID.empty()) {
    subject = "userAccount:" + UserAccountID;
  } else if (AllAuthenticatedUsers) {
    subject = "system:allAuthenticatedUsers";
  } else if (!GroupID.empty()) {
    subject = "group:" + GroupID;
  } else if (!OrganizationID.empty()) {
    subject = "system:group:organization:" + OrganizationID + ":users";
  } else if (!FederationID.empty()) {
    subject = "system:group:federation:" + FederationID + ":users";
  } else {
    subject = Subject;
  }
  std::string type, id;
  if (!SplitPair(subject, &type, &id)) {
    return errors::ClientErrorf("expect subject in TYPE:ID format, but got %q", subject);
  }
  AccessBinding binding;
  binding.set_role_id(Role);
  binding.mutable_subject()->set_type(type);
  binding.mutable_subject()->set_id(id);
  return binding;
}

Set::Set() = default;

void Set::Array::BindFlags(flags::keyvalue::FlagSet& fs) {
  current = std::make_unique<Binding>();
  const flags::keyvalue::FlagSet* set = &fs;
  current->changed = [set](std::string_view name) { return set->Changed(name); };
  current->Bind(FlagBinder(fs), false);
}

void Set::Array::FlagsParsed() { items.push_back(*current); }

void Set::BindFlags(cli::FlagSet& fs) {
  reqbuild::legacyflags::KeyValueFlagSetVar(fs, &array_, "access-binding",
                                  "Access binding to set. Can be used multiple times.");
  fs.BoolVarP(&yes_, "yes", "y", false, "Automatic yes to prompts.");
}

errors::Error Set::Validate() const {
  for (const Binding& b : array_.items) {
    if (errors::Error err = b.Validate(false)) return err;
  }
  return nullptr;
}

errors::Result<bool> Set::Confirm(RunEnv& env) const {
  std::ostream& err = env.Stderr();
  if (!env.Interactive() || yes_) {
    err << kWarning << "\n";
    err.flush();
    if (!err) return errors::New("write warning: short write");
    return true;
  }
  interactive::Interactive prompt(env.Stdin(), err);
  auto yes = prompt.InputYesOrNo(std::string(kWarning) + " Are you sure?", interactive::YesNo::kNo);
  if (!yes.ok()) return yes.error();
  if (*yes) return true;
  err << "The operation was canceled.\n";
  err.flush();
  if (!err) return errors::New("write cancel: short write");
  return false;
}

errors::Result<std::vector<AccessBinding>> Set::Values(RunEnv& env) {
  std::vector<AccessBinding> out;
  for (Binding& b : array_.items) {
    if (errors::Error err = b.Resolve(env)) return err;
    auto value = b.Value();
    if (!value.ok()) return framework::AddToMessage(value.error(), "flag --access-binding");
    out.push_back(std::move(*value));
  }
  return out;
}

void Update::BindFlags(cli::FlagSet& fs) {
  const cli::FlagSet* set = &fs;
  binding.changed = [set](std::string_view name) { return set->Changed(name); };
  binding.Bind(FlagBinder(fs), true);
}

errors::Result<std::vector<AccessBindingDelta>> Update::Deltas(RunEnv& env) {
  if (Action == tarvon::rozuz::access::ACCESS_BINDING_ACTION_UNSPECIFIED) {
    errors::Panic("action must be set manually");
  }
  if (errors::Error err = binding.Resolve(env)) return err;
  auto value = binding.Value();
  if (!value.ok()) return value.error();
  AccessBindingDelta delta;
  delta.set_action(Action);
  *delta.mutable_access_binding() = std::move(*value);
  return std::vector<AccessBindingDelta>{std::move(delta)};
}

}  // namespace tq::commands::kit
