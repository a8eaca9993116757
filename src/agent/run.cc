#include "agent/run.h"

#include <iostream>
#include <sstream>

#include "config/global_params.h"
#include "deps/result_io.h"
#include "output/json_encoder.h"

namespace tq::agent {
namespace {

using lib::errors::Error;
using lib::errors::Errorf;
using lib::errors::Result;

// The target's runner, recording what its run returns; the framework prints
// nothing of its own.
class CapturedRunner final : public framework::BindRunner, public InteractionRequirement {
 public:
  CapturedRunner(std::shared_ptr<framework::BindRunner> inner, std::shared_ptr<ReadCall> read,
                 RunDependencies* deps)
      : inner_(std::move(inner)), read_(std::move(read)), deps_(deps) {}

  Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                         framework::Dependencies* deps) override {
    return inner_->BindFlags(flags, deps);
  }
  Error RegisterFlagCompletion(cli::Command& cmd, framework::Dependencies* deps) override {
    return inner_->RegisterFlagCompletion(cmd, deps);
  }
  bool RequiresInteraction() const override {
    auto* r = dynamic_cast<const InteractionRequirement*>(inner_.get());
    return r != nullptr && r->RequiresInteraction();
  }
  Result<framework::Value> Run(const framework::Context& ctx, framework::Dependencies* deps,
                               const std::vector<std::string>& args) override {
    ran_ = true;
    if (read_) {
      auto r = read_->Run(*deps_);
      if (r.ok()) {
        result_ = std::make_shared<const ReadResult>(std::move(r).value());
      } else {
        err_ = r.error();
      }
    } else {
      auto r = inner_->Run(ctx, deps, args);
      if (r.ok()) {
        result_ = std::move(r).value();
      } else {
        err_ = r.error();
      }
    }
    if (err_) return err_;
    return framework::Value();
  }

  const framework::Value& result() const { return result_; }
  const Error& err() const { return err_; }

 private:
  std::shared_ptr<framework::BindRunner> inner_;
  std::shared_ptr<ReadCall> read_;
  RunDependencies* deps_;
  bool ran_ = false;
  framework::Value result_;
  Error err_;
};

Result<framework::Value> ExecuteCommand(const Path& path, RunDependencies& deps,
                                        const Request& request, const ParsedInput& input,
                                        bool legacy) {
  const framework::Command& target = *path.back();
  auto captured = std::make_shared<CapturedRunner>(target.bind_runner, input.read_call, &deps);

  // A single-path copy of the chain; the built tree stays as it is.
  framework::CommandPtr below;
  for (size_t i = path.size(); i-- > 0;) {
    auto copy = std::make_shared<framework::Command>(*path[i]);
    copy->deps = &deps.Deps();
    copy->sub_commands.clear();
    if (below) {
      copy->sub_commands.push_back(below);
    } else {
      copy->bind_runner = captured;
    }
    below = copy;
  }
  framework::CommandPtr root = below;
  if (legacy && root->flag_binder) {
    auto params = std::make_shared<config::GlobalParams>();
    params->legacy_public_cli = true;
    root->flag_binder = [params](cli::FlagSet& flags) {
      config::BindGlobalFlagsFor(*params, flags);
    };
  }
  const framework::Context& ctx = deps.Context();
  root->ParserCommand(ctx);
  auto [ran, err] =
      root->ExecuteC(ctx, CommandArguments(request, input, target.disable_flag_parsing));
  if (captured->err()) return captured->err();
  if (err) return Errorf("execute command: %w", err);
  return captured->result();
}

std::string OperationMetadataJson(const framework::OperationMetadata& m,
                                  const std::string& metadata_json) {
  return "{\"id\":" + QuoteJson(m.id) + ",\"description\":" + QuoteJson(m.description) +
         ",\"created_at\":" + QuoteJson(m.created_at) +
         ",\"created_by\":" + QuoteJson(m.created_by) + ",\"metadata\":" + metadata_json + "}";
}

}  // namespace

std::vector<std::string> RunArguments(const Request& request, const ParsedInput& input) {
  std::vector<std::string> args = input.global_tokens;
  if (!request.profile.empty()) args.push_back("--profile=" + request.profile);
  for (const char* fixed : {"--format=json", "--no-browser", "--no-pager", "--no-cli-auto-prompt",
                            "--no-user-output"}) {
    args.push_back(fixed);
  }
  args.insert(args.end(), request.command.begin(), request.command.end());
  args.push_back("--");
  args.insert(args.end(), input.args.begin(), input.args.end());
  return args;
}

std::vector<std::string> CommandArguments(const Request& request, const ParsedInput& input,
                                          bool disable_flag_parsing) {
  std::vector<std::string> args = input.global_tokens;
  args.insert(args.end(), request.command.begin(), request.command.end());
  args.insert(args.end(), input.command_tokens.begin(), input.command_tokens.end());
  if (!disable_flag_parsing && !input.args.empty()) args.push_back("--");
  args.insert(args.end(), input.args.begin(), input.args.end());
  return args;
}

Result<std::string> EncodeValueJson(const framework::Value& value) {
  if (!value.has_value()) return std::string("null");
  if (const auto* list = std::any_cast<std::vector<framework::Value>>(&value)) {
    std::string out = "[";
    for (size_t i = 0; i < list->size(); ++i) {
      auto item = EncodeValueJson((*list)[i]);
      if (!item.ok()) return item.error();
      out += (i > 0 ? "," : "") + *item;
    }
    return out + "]";
  }
  if (const auto* m = std::any_cast<std::shared_ptr<const framework::OperationMetadata>>(&value)) {
    if (*m == nullptr) return std::string("null");
    auto inner = EncodeValueJson((*m)->metadata);
    if (!inner.ok()) return inner.error();
    return OperationMetadataJson(**m, *inner);
  }
  std::optional<output::Result> result = deps::ToOutputResult(value);
  if (!result) return lib::errors::New("unsupported result type");
  output::JSONEncoder encoder;
  encoder.quote_int64 = true;
  return encoder.EncodeRaw(*result);
}

Result<RunOutcome> EncodeResult(RunDependencies& deps, const framework::Value& result,
                                Metadata meta) {
  framework::Value value = result;
  if (const auto* op = std::any_cast<framework::OperationResult>(&result)) {
    value = op->response.has_value() ? op->response : framework::Value(op->metadata);
    if (op->metadata) {
      auto json = EncodeValueJson(framework::Value(op->metadata));
      if (!json.ok()) return Errorf("encode operation metadata: %w", json.error());
      meta.operation = *json;
    }
  } else if (const auto* page =
                 std::any_cast<std::shared_ptr<const framework::IteratorResultLike>>(&result)) {
    if (*page != nullptr) {
      value = (*page)->GetItems();
      meta.next_page_token = (*page)->GetNextPageToken();
    }
  }

  RunOutcome out;
  if (const auto* read = std::any_cast<std::shared_ptr<const ReadResult>>(&value)) {
    out.data = (*read)->data;
    meta.next_page_token = (*read)->token;
  } else if (value.has_value()) {
    auto filtered = deps.Deps().Filter(deps.Context(), value);
    if (!filtered.ok()) return Errorf("filter command result: %w", filtered.error());
    auto json = EncodeValueJson(*filtered);
    if (!json.ok()) return Errorf("encode command result: %w", json.error());
    out.data = *json;
  } else if (meta.stdout_stream) {
    const StreamOutput& s = *meta.stdout_stream;
    out.data = s.encoding == "utf-8" && !s.truncated ? QuoteJson(s.content) : StreamJson(s);
    meta.stdout_stream.reset();
  } else {
    out.data = "null";
  }
  if (!meta.Empty()) out.meta = std::move(meta);
  return out;
}

Result<RunOutcome> RunCLI(const Env& base, const TreeBuilder& build, const DependencyOpener& open,
                          const Request& request, const ParsedInput& input, bool legacy) {
  Env env = base;
  Capture out_capture(kStdoutLimit);
  Capture err_capture(kStderrLimit);

  env.agent_mode = true;
  env.legacy_public_cli = legacy;
  std::istringstream stdin_stream(input.stdin_text);
  env.in = &stdin_stream;
  if (dynamic_cast<WorkerReply*>(base.out) != nullptr) {
    // A worker writes on its own streams; the parent captures them.
    env.in = &std::cin;
    env.out = &std::cout;
    env.err = &std::cerr;
  } else {
    env.out = &out_capture.stream();
    env.err = &err_capture.stream();
  }
  env.args = RunArguments(request, input);

  auto [deps, open_err] = open(env);
  struct Shutdown {
    RunDependencies* deps;
    ~Shutdown() {
      if (deps != nullptr) (void)deps->Shutdown();
    }
  } shutdown{deps.get()};
  if (open_err) return open_err;
  if (!deps) return lib::errors::New("no dependency container");

  framework::CommandPtr root = build(&deps->Deps(), env);
  auto resolved = Resolve(root, request.command);
  if (!resolved.ok()) return resolved.error();

  auto value = ExecuteCommand(resolved->path, *deps, request, input, legacy);
  if (!value.ok()) return value.error();
  env.out->flush();
  env.err->flush();

  Metadata meta;
  meta.stdout_stream = out_capture.Stream();
  meta.stderr_stream = err_capture.Stream();
  return EncodeResult(*deps, *value, std::move(meta));
}

}  // namespace tq::agent
