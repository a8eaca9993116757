#include "commands/kit/verb.h"

#include <algorithm>

#include "cli/args.h"
#include "commands/kit/completion.h"
#include "commands/kit/syncer.h"
#include "flags/stringmap/stringmap.h"
#include "lib/errors/client_error.h"
#include "lib/errors/panic.h"
#include "reqbuild/legacyflags/byte_size_value.h"
#include "reqbuild/legacyflags/checks.h"
#include "reqbuild/legacyflags/enum_value.h"
#include "reqbuild/legacyflags/time_values.h"
#include "schema/pool.h"
#include "view/view.h"

namespace tq::commands::kit {

namespace errs = lib::errors;
namespace pb = google::protobuf;

// Flags

const Flags::Slot& Flags::Find(std::string_view name, FlagKind kind) const {
  auto it = slots_.find(name);
  if (it == slots_.end() || it->second.kind != kind) Mismatch(name);
  return it->second;
}

void Flags::Mismatch(std::string_view name) {
  errs::Panicf("the verb has no flag row %s of that kind", name);
}

bool Flags::Bool(std::string_view name) const { return Find(name, FlagKind::kBool).b; }
const std::string& Flags::String(std::string_view name) const {
  return Find(name, FlagKind::kString).s;
}
int64_t Flags::Int(std::string_view name) const { return Find(name, FlagKind::kInt64).i; }
const std::vector<std::string>& Flags::Strings(std::string_view name) const {
  auto it = slots_.find(name);
  if (it != slots_.end() && it->second.kind == FlagKind::kStringArray) return it->second.list;
  return Find(name, FlagKind::kStrings).list;
}
void Flags::VisitChanged(const std::function<void(const std::string&)>& fn) const {
  if (fs_ != nullptr) fs_->Visit([&fn](cli::Flag& f) { fn(f.name); });
}
bool Flags::HasAsyncRow() const {
  auto it = slots_.find(std::string_view(kAsyncFlag));
  return it != slots_.end() && it->second.kind == FlagKind::kAsync;
}
bool Flags::Async() const {
  return HasAsyncRow() && slots_.find(std::string_view(kAsyncFlag))->second.b;
}
const std::map<std::string, std::string>& Flags::Map(std::string_view name) const {
  return Find(name, FlagKind::kMap).map;
}
int64_t Flags::Bytes(std::string_view name) const { return Find(name, FlagKind::kByteSize).i; }
int Flags::Enum(std::string_view name) const { return Find(name, FlagKind::kEnum).e; }
const google::protobuf::Duration* Flags::Duration(std::string_view name) const {
  return Find(name, FlagKind::kDuration).duration.get();
}

bool Flags::Changed(std::string_view name) const { return fs_ != nullptr && fs_->Changed(name); }

errs::Error Flags::ExactlyOne(const std::vector<std::string>& names) const {
  return reqbuild::legacyflags::ExactlyOneFlagChanged(*fs_, names);
}
errs::Error Flags::AtMostOne(const std::vector<std::string>& names) const {
  return reqbuild::legacyflags::MaxOneFlagChanged(*fs_, names);
}
errs::Error Flags::AllOf(const std::vector<std::string>& names) const {
  return reqbuild::legacyflags::AllFlagsChanged(*fs_, names);
}
errs::Result<google::protobuf::FieldMask> Flags::Mask(
    const reqbuild::legacyflags::FlagToPath& table, const pb::MessageLite& request) const {
  return reqbuild::legacyflags::NewMaskFlagSet(fs_).UpdateMaskFromFlags(table, request);
}

void Flags::Bind(cli::FlagSet& fs, const std::vector<FlagRow>& rows,
                 framework::Dependencies* deps) {
  fs_ = &fs;
  for (const FlagRow& listed : rows) {
    FlagRow dynamic;
    if (listed.def_of) {
      dynamic = listed;
      dynamic.def = listed.def_of(deps);
    }
    const FlagRow& row = listed.def_of ? dynamic : listed;
    // A slot keeps its address across bindings: the flag set holds pointers into it.
    Slot& slot = slots_[row.name];
    slot = Slot{row.kind};
    cli::Flag* flag = nullptr;
    switch (row.kind) {
      case FlagKind::kBool:
        flag = fs.BoolVarP(&slot.b, row.name, row.shorthand, row.def == "true", row.help);
        break;
      case FlagKind::kString:
        flag = fs.StringVarP(&slot.s, row.name, row.shorthand, row.def, row.help);
        break;
      case FlagKind::kInt64:
        flag = fs.Int64VarP(&slot.i, row.name, row.shorthand,
                            row.def.empty() ? 0 : std::stoll(row.def), row.help);
        break;
      case FlagKind::kStrings:
        flag = fs.StringSliceVarP(&slot.list, row.name, row.shorthand, {}, row.help);
        break;
      case FlagKind::kMap:
        flag = flags::stringmap::Var(&fs, &slot.map, row.name, row.help);
        break;
      case FlagKind::kValue:
        slot.value = row.make();
        flag = fs.VarPF(slot.value, row.name, row.shorthand, row.help);
        break;
      case FlagKind::kComposite:
        slot.collector = row.collector();
        reqbuild::legacyflags::KeyValueFlagSetVar(fs, slot.collector.get(), row.name, row.help);
        flag = fs.Lookup(row.name);
        break;
      case FlagKind::kByteSize:
        reqbuild::legacyflags::ByteSizeVar(fs, &slot.i, row.name,
                                           row.def.empty() ? 0 : std::stoll(row.def), row.help);
        flag = fs.Lookup(row.name);
        break;
      case FlagKind::kEnum: {
        Slot* target = &slot;
        reqbuild::legacyflags::EnumVar(
            fs,
            reqbuild::legacyflags::EnumTarget(
                reqbuild::legacyflags::FindEnumOrDie(row.enum_type), [target] { return target->e; },
                [target](int n) { target->e = n; }),
            row.name, row.def.empty() ? 0 : std::stoi(row.def), row.help);
        flag = fs.Lookup(row.name);
        break;
      }
      case FlagKind::kStringArray:
        flag = fs.StringArrayVarP(&slot.list, row.name, row.shorthand, {}, row.help);
        break;
      case FlagKind::kAsync:
        flag = fs.BoolVarP(&slot.b, kAsyncFlag, "", false, kAsyncUsage);
        break;
      case FlagKind::kDuration:
        reqbuild::legacyflags::DurationVar(fs, &slot.duration, row.name, nullptr, row.help);
        flag = fs.Lookup(row.name);
        break;
    }
    if (row.hidden && flag != nullptr) flag->hidden = true;
    if (row.file_ext) fs.SetAnnotation(row.name, cli::kAnnotationFilenameExt, row.file_exts);
  }
}

FlagRow AsyncRow() { return {.name = kAsyncFlag, .kind = FlagKind::kAsync, .help = kAsyncUsage}; }

FlagRow EnumRow(std::string name, std::string enum_type, std::string help) {
  return {.name = std::move(name),
          .kind = FlagKind::kEnum,
          .help = std::move(help),
          .enum_type = std::move(enum_type)};
}

std::vector<FlagRow> PairRows(const std::string& prefix, const std::string& id_help,
                              const std::string& name_help) {
  return {{prefix + "-id", FlagKind::kString, id_help},
          {prefix + "-name", FlagKind::kString, name_help}};
}

// Call

errs::Result<std::string> Call::Resolve() const {
  if (!ids_.empty()) return ids_.front();
  return arg_.Resolve(run, args, verb_.ref->lookup);
}

const WaitPolicy& Call::wait_policy() const { return verb_.wait; }

errs::Result<std::string> Call::FileId(const std::string& from_file) const {
  if (!from_file.empty() && from_file != id()) {
    return errs::NewClientError({"id in request file and positional/flag id disagree"});
  }
  return id();
}

std::vector<std::string> Call::FileUpdateMask() const {
  std::vector<std::string> paths;
  for (const std::string& value : flags.Strings("update-mask")) {
    size_t start = 0;
    while (start <= value.size()) {
      size_t comma = value.find(',', start);
      if (comma == std::string::npos) comma = value.size();
      std::string piece = value.substr(start, comma - start);
      const size_t first = piece.find_first_not_of(" \t");
      const size_t last = piece.find_last_not_of(" \t");
      piece = first == std::string::npos ? "" : piece.substr(first, last - first + 1);
      if (!piece.empty()) paths.push_back(std::move(piece));
      start = comma + 1;
    }
  }
  if (paths.empty() && file_ != nullptr) {
    paths = reqbuild::updatemask::FileMaskPaths(*file_->message);
  }
  for (std::string& path : paths) std::replace(path.begin(), path.end(), '-', '_');
  return paths;
}

errs::Result<framework::Value> Call::Wait(sdk::operation::Operation& op) const {
  return WaitOperation(run, async_, op, verb_.wait);
}

errs::Result<framework::Value> ReadSinglePage(Run& run, const sdk::Connector& connector,
                                              const std::string& method, pb::MessageLite* request,
                                              const std::string& item_type, int64_t limit) {
  if (limit < 0) return framework::Value(MessageListResult(item_type, {}));
  std::unique_ptr<pb::Message> dynamic = schema::ToDynamic(*request);
  const pb::FieldDescriptor* size =
      dynamic ? dynamic->GetDescriptor()->FindFieldByName("page_size") : nullptr;
  if (size == nullptr) errs::Panicf("%s has no page_size", request->GetTypeName());
  if (size->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT32) {
    dynamic->GetReflection()->SetInt32(dynamic.get(), size, static_cast<int32_t>(limit));
  } else {
    dynamic->GetReflection()->SetInt64(dynamic.get(), size, limit);
  }
  schema::FromDynamic(*dynamic, request);
  auto page = sdk::services::FetchDynamicPage(connector, run.call_ctx(), method, *request, {});
  if (!page.ok()) return page.error();
  std::vector<const pb::MessageLite*> items(page->items.begin(), page->items.end());
  return framework::Value(MessageListResult(item_type, items));
}

// The runner of a verb row.

namespace {

class VerbRunner final : public framework::BindRunner {
 public:
  explicit VerbRunner(const Verb& verb) : verb_(verb) {}

  errs::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                               framework::Dependencies* deps) override {
    if (!verb_.lead_flags.empty()) flags_.Bind(fs, verb_.lead_flags, deps);
    if (verb_.ref) {
      arg_.policy = verb_.ref->policy;
      arg_.Bind(fs, verb_.ref->kind, verb_.ref->id_help, verb_.ref->name_help);
    }
    const bool placed = std::any_of(verb_.flags.begin(), verb_.flags.end(),
                                    [](const FlagRow& r) { return r.kind == FlagKind::kAsync; });
    if (verb_.async && !placed) syncer_.BindFlags(fs);
    if (verb_.limit) fs.Int64VarP(&limit_, "limit", "", kDefaultListLimit, verb_.list.limit_help);
    if (verb_.request_type.empty()) {
      flags_.Bind(fs, verb_.flags, deps);
      return framework::FlagsLoad();
    }
    // The request-file flags stand right before a placed --async, else after the rows.
    auto async_row = std::find_if(verb_.flags.begin(), verb_.flags.end(),
                                  [](const FlagRow& r) { return r.kind == FlagKind::kAsync; });
    flags_.Bind(fs, std::vector<FlagRow>(verb_.flags.begin(), async_row), deps);
    auto bound = loader_.BindFlags(&fs, nullptr);
    if (!bound.ok()) return bound.error();
    if (async_row != verb_.flags.end()) {
      flags_.Bind(fs, std::vector<FlagRow>(async_row, verb_.flags.end()), deps);
    }
    return framework::FlagsLoad();
  }

  errs::Error RegisterFlagCompletion(cli::Command& cmd, framework::Dependencies* deps) override {
    if (!verb_.request_type.empty()) return reqbuild::requestfile::RegisterFlagCompletion(&cmd);
    return completion_.RegisterFlagCompletion(cmd, deps);
  }

  errs::Result<framework::Value> Run(const framework::Context& ctx, framework::Dependencies* deps,
                                     const std::vector<std::string>& args) override {
    kit::Run run(ctx, deps);
    std::optional<RequestFile> file;
    if (!verb_.request_type.empty()) {
      auto handled = LoadRequest(run, deps, &file);
      if (!handled.ok()) return handled.error();
      if (*handled) return framework::Value();
    }
    if (verb_.check && !file) {
      if (errs::Error err = verb_.check(flags_)) return err;
    }
    std::vector<std::string> ids;
    if (verb_.ref && !verb_.late_ref) {
      if (verb_.many) {
        auto many = arg_.ResolveMany(run, args, verb_.ref->lookup);
        if (!many.ok()) return many.error();
        ids = std::move(*many);
      } else {
        auto one = arg_.Resolve(run, args, verb_.ref->lookup);
        if (!one.ok()) return one.error();
        ids.push_back(std::move(*one));
      }
    }
    const bool async = flags_.HasAsyncRow() ? flags_.Async() : syncer_.Async();
    Call call(run, flags_, args, verb_, arg_, std::move(ids), async, limit_,
              file ? &*file : nullptr);
    return verb_.run(call);
  }

 private:
  // Prints the template asked for (true: nothing more to do), else loads the request file.
  errs::Result<bool> LoadRequest(const kit::Run& run, framework::Dependencies* deps,
                                 std::optional<RequestFile>* file) {
    request_ = schema::NewMessage(verb_.request_type);
    if (request_ == nullptr) errs::Panicf("no request message %s", verb_.request_type);
    const view::Views& views = view::Global();
    const reqbuild::requestfile::Request req{request_.get(),
                                             &views.Of(request_->GetDescriptor()), &views};
    reqbuild::requestfile::LoadEnv env{&deps->Filesystem(), &run.Stdin(), &deps->Stdout()};
    // A template wins over a file: the file is read only when none is asked for.
    const std::string path = loader_.filepath();
    loader_.set_filepath("");
    auto handled = loader_.PrepareCommandRequest(req, env, nullptr);
    loader_.set_filepath(path);
    if (!handled.ok() || *handled || path.empty()) return handled;
    auto meta = loader_.LoadRequestWithMeta(req, env);
    if (!meta.ok()) return errs::Errorf("loading request: %w", meta.error());
    file->emplace(RequestFile{request_.get(), std::move(*meta)});
    return false;
  }


  const Verb& verb_;
  Arg arg_;
  Syncer syncer_;
  int64_t limit_ = kDefaultListLimit;
  Flags flags_;
  Completion completion_;
  reqbuild::requestfile::RequestLoader loader_;
  std::unique_ptr<pb::Message> request_;
};

// The runner owns its row: commands outlive the table they were built from.
class OwningVerbRunner final : public framework::BindRunner {
 public:
  explicit OwningVerbRunner(Verb verb) : verb_(std::move(verb)), runner_(verb_) {}
  errs::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                               framework::Dependencies* deps) override {
    return runner_.BindFlags(fs, deps);
  }
  errs::Error RegisterFlagCompletion(cli::Command& cmd, framework::Dependencies* deps) override {
    return runner_.RegisterFlagCompletion(cmd, deps);
  }
  errs::Result<framework::Value> Run(const framework::Context& ctx, framework::Dependencies* deps,
                                     const std::vector<std::string>& args) override {
    return runner_.Run(ctx, deps, args);
  }

 private:
  Verb verb_;
  VerbRunner runner_;
};

// A row of a group's table, shared by the group's leaves: help of the group binds no flags, so
// the runner's state is made when the leaf's flags are first bound.
class TableVerbRunner final : public framework::BindRunner {
 public:
  TableVerbRunner(std::shared_ptr<const std::vector<Verb>> table, size_t index)
      : table_(std::move(table)), index_(index) {}
  errs::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                               framework::Dependencies* deps) override {
    return Runner().BindFlags(fs, deps);
  }
  errs::Error RegisterFlagCompletion(cli::Command& cmd, framework::Dependencies* deps) override {
    return Runner().RegisterFlagCompletion(cmd, deps);
  }
  errs::Result<framework::Value> Run(const framework::Context& ctx, framework::Dependencies* deps,
                                     const std::vector<std::string>& args) override {
    return Runner().Run(ctx, deps, args);
  }

 private:
  VerbRunner& Runner() {
    if (!runner_) runner_.emplace((*table_)[index_]);
    return *runner_;
  }

  std::shared_ptr<const std::vector<Verb>> table_;
  size_t index_;
  std::optional<VerbRunner> runner_;
};

// The leaf of a row, with the runner `runner` (null: the row's own factory's).
framework::CommandPtr LeafWith(const Verb& verb, std::shared_ptr<framework::BindRunner> runner) {
  auto cmd = std::make_shared<framework::Command>();
  cmd->use = verb.use;
  cmd->short_help = verb.short_help;
  cmd->long_help = verb.long_help;
  cmd->example = verb.example;
  cmd->aliases = verb.aliases;
  cmd->read_rpc = verb.read_rpc;
  cmd->hidden = verb.hidden;
  cmd->default_output_format = verb.default_format;
  cmd->default_summary_columns = verb.columns;
  switch (verb.positional) {
    case Positional::kAny:
      break;
    case Positional::kNone:
      cmd->args = cli::NoArgs;
      break;
    case Positional::kAtMostOne:
      cmd->args = cli::MaximumNArgs(1);
      break;
    case Positional::kAtLeastOne:
      cmd->args = cli::MinimumNArgs(1);
      break;
  }
  if (runner) {
    cmd->bind_runner = std::move(runner);
  } else if (verb.runner) {
    cmd->bind_runner = verb.runner();
  }
  return cmd;
}

}  // namespace

std::shared_ptr<framework::BindRunner> RunnerOf(Verb verb) {
  return std::make_shared<OwningVerbRunner>(std::move(verb));
}

framework::CommandPtr Leaf(const Verb& verb) {
  return LeafWith(verb, verb.run ? std::make_shared<OwningVerbRunner>(verb) : nullptr);
}

framework::CommandPtr Group(std::string use, std::vector<std::string> aliases,
                            std::string short_help, std::vector<Verb> verbs) {
  auto group = std::make_shared<framework::Command>();
  group->use = std::move(use);
  group->aliases = std::move(aliases);
  group->short_help = std::move(short_help);
  // One table for all leaves: the rows are not copied per leaf.
  auto table = std::make_shared<const std::vector<Verb>>(std::move(verbs));
  for (size_t i = 0; i < table->size(); ++i) {
    const Verb& verb = (*table)[i];
    if (verb.run) {
      group->sub_commands.push_back(LeafWith(verb, std::make_shared<TableVerbRunner>(table, i)));
    } else if (verb.runner) {
      group->sub_commands.push_back(LeafWith(verb, nullptr));
    }
  }
  return group;
}

}  // namespace tq::commands::kit
