// A hand-written verb as data: a row (use, aliases, texts, positional policy, the resource it
// names, flag rows, read RPC, default format and columns, wait and list policies) plus one run
// function. The kit binds the flags, resolves the resource before the run function is called
// and offers the calls, waiting and lists in the verb's policies:
//
//   kit::Verb{.use = "stop <INSTANCE-NAME>|<INSTANCE-ID> [Global Flags...]",
//             .short_help = "Stop the specified virtual machine instance",
//             .ref = InstanceSpec(), .async = true,
//             .run = [](kit::Call& c) {
//               v1::StopInstanceRequest r;
//               r.set_instance_id(c.id());
//               return c.On<InstanceService>().SendAndWait<InstanceService::Stop>(r);
//             }}
#pragma once

#include <google/protobuf/duration.pb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "commands/kit/completion.h"
#include "commands/kit/lookups.h"
#include "commands/kit/resource_arg.h"
#include "commands/kit/results.h"
#include "commands/kit/run_services.h"
#include "commands/kit/verb_shapes.h"
#include "commands/kit/wait_operation.h"
#include "framework/command.h"
#include "framework/value.h"
#include "lib/errors/panic.h"
#include "lib/errors/result.h"
#include "reqbuild/legacyflags/key_value_flag_set.h"
#include "reqbuild/legacyflags/mask_flag_set.h"
#include "reqbuild/requestfile/loader.h"
#include "schema/pool.h"
#include "sdk/services/client.h"

namespace tq::commands::kit {

// The resource a verb names by --id, --name or a positional value (lookups.h builds `lookup`).
struct ResourceSpec {
  std::string kind;       // "instance", "disk-placement-group"
  std::string id_help;    // "Instance id."
  std::string name_help;  // "Instance name."
  std::string id_field;   // the resource's ID field in its requests ("instance_id")
  Lookup lookup;          // usually StandardLookup<Service>(id_field)
  ArgPolicy policy = {};  // the family's rules of references
};

// How many positional arguments the parser accepts.
enum class Positional { kAny, kNone, kAtMostOne, kAtLeastOne };

// kComposite: a PROPERTY=VALUE flag whose occurrences a collector keeps (compute/create's
// ListCollector and Holder, or a holder of one occurrence). kByteSize: a size with a unit, bare
// numbers in GB. kEnum: a value of the schema's enum `enum_type`, its values listed in the help.
// kDuration: a span ("30s", "1h"), absent until given. kStringArray: strings one per occurrence,
// commas kept. kAsync: where the verb's --async goes among its rows (AsyncRow), when not first.
enum class FlagKind {
  kBool,
  kString,
  kInt64,
  kStrings,
  kMap,
  kValue,
  kComposite,
  kByteSize,
  kEnum,
  kDuration,
  kStringArray,
  kAsync
};

// One flag of a verb. Defaults are text: "true" for a bool, "1" for an int64.
struct FlagRow {
  std::string name;
  FlagKind kind;
  std::string help;
  std::string def = {};
  // kValue: the value of one binding (a composite or enum value of the command's own type).
  std::function<std::shared_ptr<cli::Value>()> make = {};
  // kComposite: the collector of one binding.
  std::function<std::shared_ptr<reqbuild::legacyflags::KeyValueCallback>()> collector = {};
  std::string shorthand = {};
  bool hidden = false;
  // Completes as a file name of any extension, or of `file_exts` when given.
  bool file_ext = false;
  std::vector<std::string> file_exts = {};
  // kEnum: the full name of the enum type ("tarvon.rozuz.compute.v1.MaintenancePolicy").
  std::string enum_type = {};
  // A default that depends on the run's container (the profile's region); replaces `def`.
  std::function<std::string(framework::Dependencies*)> def_of = {};
};

// The row that places --async of a verb with `async` among its rows.
FlagRow AsyncRow();

// The row of an enum flag over the schema's enum `enum_type`; the default is its zero value.
FlagRow EnumRow(std::string name, std::string enum_type, std::string help);

// The row of a composite flag kept by a collector of type C.
template <class C>
FlagRow CompositeRow(std::string name, std::string help) {
  return {.name = std::move(name),
          .kind = FlagKind::kComposite,
          .help = std::move(help),
          .collector = [] { return std::make_shared<C>(); }};
}

// The two rows of a related resource named by id or by name: --<prefix>-id, --<prefix>-name.
std::vector<FlagRow> PairRows(const std::string& prefix, const std::string& id_help,
                              const std::string& name_help);

// Where the name of a related resource is looked up: the profile's folder or its cloud.
enum class NameScope { kFolder, kCloud };

// The bound values of a verb's flags, by flag name. Asking for a flag the verb has no row of,
// or with the wrong kind, stops the process (a programming error).
class Flags {
 public:
  bool Bool(std::string_view name) const;
  const std::string& String(std::string_view name) const;
  int64_t Int(std::string_view name) const;
  const std::vector<std::string>& Strings(std::string_view name) const;
  const std::map<std::string, std::string>& Map(std::string_view name) const;
  int64_t Bytes(std::string_view name) const;
  // The number of the enum value.
  int Enum(std::string_view name) const;
  // Null until given.
  const google::protobuf::Duration* Duration(std::string_view name) const;
  template <class V>
  V& Value(std::string_view name) const {
    auto* v = dynamic_cast<V*>(Find(name, FlagKind::kValue).value.get());
    if (v == nullptr) Mismatch(name);
    return *v;
  }
  // The collector of a composite row.
  template <class C>
  const C& Composite(std::string_view name) const {
    auto* c = dynamic_cast<const C*>(Find(name, FlagKind::kComposite).collector.get());
    if (c == nullptr) Mismatch(name);
    return *c;
  }
  // The flag was given on the command line.
  bool Changed(std::string_view name) const;
  // The names of the flags given on the command line, rows or not.
  void VisitChanged(const std::function<void(const std::string&)>& fn) const;
  // --async of an AsyncRow; false without one.
  bool Async() const;
  bool HasAsyncRow() const;
  // Constraints over the given flags, with the texts of the older-style checks ("exactly one of
  // '--a' or '--b' should be set, but nothing is set", ...).
  lib::errors::Error ExactlyOne(const std::vector<std::string>& names) const;
  lib::errors::Error AtMostOne(const std::vector<std::string>& names) const;
  lib::errors::Error AllOf(const std::vector<std::string>& names) const;
  // The update mask of the given flags by `table` (flag -> path of `request`'s type), with the
  // older-style texts ("no fields to update", "tq internal error: ...").
  lib::errors::Result<google::protobuf::FieldMask> Mask(
      const reqbuild::legacyflags::FlagToPath& table,
      const google::protobuf::MessageLite& request) const;

  // Registers the rows over `fs`, each with its default (`deps` answers the rows' def_of).
  void Bind(cli::FlagSet& fs, const std::vector<FlagRow>& rows,
            framework::Dependencies* deps = nullptr);

 private:
  struct Slot {
    FlagKind kind;
    bool b = false;
    std::string s;
    int64_t i = 0;
    std::vector<std::string> list;
    std::map<std::string, std::string> map;
    std::shared_ptr<cli::Value> value;
    std::shared_ptr<reqbuild::legacyflags::KeyValueCallback> collector;
    int e = 0;
    std::unique_ptr<google::protobuf::Duration> duration;
  };
  const Slot& Find(std::string_view name, FlagKind kind) const;
  [[noreturn]] static void Mismatch(std::string_view name);

  std::map<std::string, Slot, std::less<>> slots_;
  cli::FlagSet* fs_ = nullptr;
};

// How a list verb reads: Take over the paging iterator (up to --limit items over as many pages
// as needed) or one request with page_size = --limit.
struct ListPolicy {
  bool single_page = false;
  std::string limit_help = kLimitHelp;
};

struct Verb;
class Call;

// The request a request file gave a verb with `request_type`, and what the file said of its mask.
struct RequestFile {
  const google::protobuf::Message* message = nullptr;
  reqbuild::updatemask::RequestBodyMeta meta;
};

template <class Service>
class ServiceCalls;

// What a run function works with: the run, the bound flags, the positional arguments, the
// resolved resource and the verb's policies.
class Call {
 public:
  Call(Run& run, const Flags& flags, const std::vector<std::string>& args, const Verb& verb,
       const Arg& arg, std::vector<std::string> ids, bool async, int64_t limit,
       const RequestFile* file = nullptr)
      : run(run),
        flags(flags),
        args(args),
        verb_(verb),
        arg_(arg),
        ids_(std::move(ids)),
        async_(async),
        limit_(limit),
        file_(file) {}

  Run& run;
  const Flags& flags;
  const std::vector<std::string>& args;

  // The resolved resource of a verb with a ResourceSpec; ids() for a verb over many.
  const std::string& id() const { return ids_.front(); }
  // A verb with `late_ref` resolves its resource itself, when its steps say so.
  lib::errors::Result<std::string> Resolve() const;
  const std::vector<std::string>& ids() const { return ids_; }
  bool async() const { return async_; }
  int64_t limit() const { return limit_; }
  const Verb& verb() const { return verb_; }
  const WaitPolicy& wait_policy() const;

  // A verb with `request_type` given --request-file: the loaded request copied into `out`, true;
  // false without a file.
  template <class M>
  bool FromFile(M* out) const {
    if (file_ == nullptr) return false;
    out->Clear();
    if (!schema::FromDynamic(*file_->message, out)) {
      lib::errors::Panicf("the request file's %s does not fit %s", file_->message->GetTypeName(),
                          out->GetTypeName());
    }
    return true;
  }
  const RequestFile* file() const { return file_; }
  // The mask of an update from a request file: the paths of --update-mask when given, else the
  // file's own update_mask; "-" reads as "_".
  std::vector<std::string> FileUpdateMask() const;
  // The resolved id, unless the request file names another resource.
  lib::errors::Result<std::string> FileId(const std::string& from_file) const;

  // Waits for `op` in the verb's wait policy, or returns it at once under --async.
  lib::errors::Result<framework::Value> Wait(sdk::operation::Operation& op) const;
  template <class M, class R>
  lib::errors::Result<framework::Value> Wait(sdk::operation::TypedOperation<M, R>& op) const {
    return WaitOperation(run, async_, op, wait_policy());
  }

  // The related resource of the PairRows named `prefix`: the name resolved through `Service`'s
  // name resolver in `scope` when given, else the id as given (possibly empty).
  template <class Service>
  lib::errors::Result<std::string> Related(const std::string& prefix, NameScope scope) const {
    const std::string& name = flags.String(prefix + "-name");
    if (name.empty()) return flags.String(prefix + "-id");
    if (auto sdk = run.SDK(); !sdk.ok()) return sdk.error();
    return scope == NameScope::kCloud ? ResolveNameInCloud<Service>(run, name, run.CloudID())
                                      : ResolveNameInFolder<Service>(run, name, run.FolderID());
  }

  // The calls of one service.
  template <class Service>
  ServiceCalls<Service> On() {
    return ServiceCalls<Service>(*this);
  }

 private:
  const Verb& verb_;
  const Arg& arg_;
  std::vector<std::string> ids_;
  bool async_;
  int64_t limit_;
  const RequestFile* file_;
};

using RunFn = std::function<lib::errors::Result<framework::Value>(Call&)>;
// Checks of the flags alone (constraints, required values); they run before anything is
// resolved or sent.
using CheckFn = std::function<lib::errors::Error(const Flags&)>;
using RunnerFactory = std::function<std::shared_ptr<framework::BindRunner>()>;
// Runner factories by verb, for verbs whose runners live in another folder.
using ExternalRunners = std::map<std::string, RunnerFactory, std::less<>>;

struct Verb {
  std::string use;
  std::string short_help;
  Positional positional = Positional::kAtMostOne;
  // The resource the verb names; resolved before `run` (all positional values when `many`).
  std::optional<ResourceSpec> ref = {};
  // The run function calls Call::Resolve itself (steps that come before the lookup).
  bool late_ref = false;
  bool many = false;
  // --async.
  bool async = false;
  // --limit.
  bool limit = false;
  std::vector<FlagRow> flags = {};
  // Flags bound before the resource's --id and --name.
  std::vector<FlagRow> lead_flags = {};
  CheckFn check = {};
  RunFn run = {};
  std::vector<std::string> aliases = {};
  std::string long_help = {};
  // The help's example lines.
  std::string example = {};
  // The full gRPC method of the read behind a get or list (for the agent).
  std::string read_rpc = {};
  std::string default_format = {};
  std::vector<framework::Column> columns = {};
  WaitPolicy wait = {};
  ListPolicy list = {};
  bool hidden = false;
  // The full name of the request message a request file may give ("tarvon.rozuz.cic.v1.
  // UpdatePrivateConnectionRequest"). The verb then has --request-file/-r, --example-json and
  // --example-yaml/-e, before its --async row or else after its rows. A template asked for is
  // printed instead of running; a file is loaded before `check` and `run`, which then skip
  // `check` and see it through Call::FromFile.
  std::string request_type = {};
  // A verb still written as its own runner class: used when `run` is empty; a verb with
  // neither is left out of its group.
  RunnerFactory runner = {};
};

// The common parts of a verb still written as its own runner class: the completion that
// registers nothing.
class RunnerBase : public framework::BindRunner {
 public:
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override {
    return completion_.RegisterFlagCompletion(cmd, deps);
  }

 protected:
  Completion completion_;
};

// The command of one verb row.
framework::CommandPtr Leaf(const Verb& verb);
// The runner of a row whose texts live elsewhere (a group of another folder).
std::shared_ptr<framework::BindRunner> RunnerOf(Verb verb);
// A group of verb rows in their order.
framework::CommandPtr Group(std::string use, std::vector<std::string> aliases,
                            std::string short_help, std::vector<Verb> verbs);

// The single-page read of ServiceCalls::List.
lib::errors::Result<framework::Value> ReadSinglePage(Run& run, const sdk::Connector& connector,
                                                     const std::string& method,
                                                     google::protobuf::MessageLite* request,
                                                     const std::string& item_type, int64_t limit);

template <class Service>
class ServiceCalls {
 public:
  explicit ServiceCalls(Call& call) : call_(call) {}

  // One call of row M: the reply, or the typed operation of an operation RPC.
  template <class M>
  lib::errors::Result<typename sdk::services::CallResult<M>::Type> Send(
      const typename M::Request& request) {
    auto sdk = call_.run.SDK();
    if (!sdk.ok()) return sdk.error();
    return sdk::services::Client<Service>(*sdk).template Call<M>(call_.run.call_ctx(), request);
  }

  // The operation call of row M, waited for in the verb's policy.
  template <class M>
  lib::errors::Result<framework::Value> SendAndWait(const typename M::Request& request) {
    auto op = Send<M>(request);
    if (!op.ok()) return op.error();
    return call_.Wait(*op);
  }

  // The items of the list row M in the verb's list policy, as a printable list.
  template <class M>
  lib::errors::Result<framework::Value> List(typename M::Request request) {
    auto sdk = call_.run.SDK();
    if (!sdk.ok()) return sdk.error();
    sdk::services::Client<Service> client(*sdk);
    if (call_.verb().list.single_page) {
      return SinglePage(client.connector(), client.FullName(M::kName), &request,
                        typename M::ItemType().GetTypeName());
    }
    auto it = client.template Iterator<M>(call_.run.call_ctx(), std::move(request));
    return TakeList(it, call_.limit());
  }

 private:
  // One request with page_size = --limit; a negative limit sends nothing.
  lib::errors::Result<framework::Value> SinglePage(
      const std::shared_ptr<const sdk::Connector>& connector, const std::string& method,
      google::protobuf::MessageLite* request, const std::string& item_type) {
    return ReadSinglePage(call_.run, *connector, method, request, item_type, call_.limit());
  }

  Call& call_;
};

}  // namespace tq::commands::kit
