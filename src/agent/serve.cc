#include "agent/serve.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "agent/flags.h"
#include "agent/read_contract.h"
#include "agent/run.h"
#include "agent/schema.h"
#include "agent/worker.h"
#include "lib/fs/file_system.h"

namespace tq::agent {
namespace {

using lib::errors::Error;
using lib::errors::Result;
using nlohmann::json;

bool EqualFoldAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<int64_t> IntegerOf(const JsonValue& v) {
  if (v.kind != JsonValue::Kind::kNumber || v.raw.find_first_of(".eE") != std::string::npos) {
    return std::nullopt;
  }
  int64_t n = 0;
  auto [end, ec] = std::from_chars(v.raw.data(), v.raw.data() + v.raw.size(), n);
  if (ec != std::errc() || end != v.raw.data() + v.raw.size()) return std::nullopt;
  return n;
}

// Fills one member of the request; a fault for a value of the wrong kind.
std::optional<ReadFault> ReadMember(const std::string& name, const JsonValue& v, Request* r,
                                    bool* known) {
  const std::string pointer = "/" + PointerToken(name);
  const ReadFault wrong{ReadFault::Kind::kWrongKind, pointer};
  *known = true;
  if (name == "input") {
    r->input = v.raw;
    return std::nullopt;
  }
  if (v.is_null()) {
    *known = name == "version" || name == "action" || name == "command" || name == "profile" ||
             name == "timeout_ms";
    return std::nullopt;
  }
  if (name == "version") {
    auto n = IntegerOf(v);
    if (!n) return wrong;
    r->version = n;
  } else if (name == "action") {
    if (!v.is_string()) return wrong;
    r->action = v.text;
  } else if (name == "command") {
    if (!v.is_array()) return wrong;
    r->command.clear();
    for (size_t i = 0; i < v.elements.size(); ++i) {
      const JsonValue& e = v.elements[i];
      if (!e.is_null() && !e.is_string()) {
        return ReadFault{ReadFault::Kind::kWrongKind, pointer + "/" + std::to_string(i)};
      }
      r->command.push_back(e.text);
    }
  } else if (name == "profile") {
    if (!v.is_string()) return wrong;
    r->profile = v.text;
  } else if (name == "timeout_ms") {
    auto n = IntegerOf(v);
    if (!n) return wrong;
    r->timeout_ms = n;
  } else {
    *known = false;
  }
  return std::nullopt;
}

// The lenient reading that routes a request: names in any case, unknown
// members ignored. Nullopt when the bytes do not read as a request.
std::optional<Request> PeekRequest(const std::string& bytes) {
  JsonParse doc = ParseJson(bytes);
  if (!doc.value || !doc.value->is_object()) return std::nullopt;
  Request r;
  // Members in document order, so that a later spelling of a name overwrites an earlier one;
  // a value of the wrong kind anywhere fails the peek.
  for (const auto& [key, value] : doc.value->members) {
    for (const char* name : {"version", "action", "command", "input", "profile", "timeout_ms"}) {
      if (!EqualFoldAscii(key, name)) continue;
      bool known;
      if (ReadMember(name, value, &r, &known)) return std::nullopt;
    }
  }
  return r;
}

bool RequiresInteraction(const framework::Command& node) {
  auto* r = dynamic_cast<const InteractionRequirement*>(node.bind_runner.get());
  return r != nullptr && r->RequiresInteraction();
}

std::string DumpSorted(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Result<std::string> Discover(const Path& path) {
  return DumpSorted(json{{"commands", Children(*path.back())}});
}

struct Dispatched {
  std::string data;
  std::optional<Metadata> meta;
};

Result<Dispatched> Dispatch(const Env& env, const TreeBuilder& build, const DependencyOpener& open,
                            framework::Dependencies* offline, const Request& request,
                            const Path& path, const std::vector<std::string>& canonical,
                            bool legacy) {
  const framework::Command& target = *path.back();
  if (request.action == "describe") {
    auto data = DescribeCommand(path, offline, canonical);
    if (!data.ok()) return data.error();
    return Dispatched{*data, std::nullopt};
  }
  if (request.action == "discover") {
    return Dispatched{*Discover(path), std::nullopt};
  }
  if (!target.bind_runner) {
    return NewProtocolError("UNSUPPORTED_COMMAND", "/command",
                            "select a runnable child with discover");
  }
  if (RequiresInteraction(target)) {
    ProtocolErrorData data;
    data.code = "INTERACTION_REQUIRED";
    data.message = "this command requires an interactive terminal";
    data.next_action = "run_interactively";
    return NewProtocolError(std::move(data));
  }
  auto inspection = InspectCommand(path, offline, true);
  if (!inspection.ok()) return inspection.error();
  Result<ParsedInput> input = !inspection->contract || HasCLIInputs(request.input)
                                  ? ParseCLIInput(request.input, *inspection->flags)
                                  : ParseReadInput(*inspection->contract, request.input);
  if (!input.ok()) return input.error();
  bool older = legacy && LegacyPath(path);
  auto outcome = RunCLI(env, build, open, request, *input, older);
  if (!outcome.ok()) return outcome.error();
  return Dispatched{outcome->data, outcome->meta};
}

// The request on standard input; one past the bound is refused rather than
// held in memory.
Result<std::string> ReadRequestBytes(std::istream& in) {
  Result<std::string> bytes = lib::fs::ReadStream(in, "standard input");
  if (!bytes.ok()) return NewProtocolError("INVALID_REQUEST", "", bytes.error().Text());
  return bytes;
}

}  // namespace

Result<Request> ReadRequest(std::string_view bytes) {
  JsonParse doc = ParseJson(bytes);
  if (!doc.value) {
    return DecodeError("", ReadFault{ReadFault::Kind::kSyntax, doc.error.pointer});
  }
  // A null document reads as an empty request, which the validation then refuses.
  if (doc.value->is_null()) return Request();
  if (!doc.value->is_object()) {
    return DecodeError("", ReadFault{ReadFault::Kind::kWrongKind, ""});
  }
  Request r;
  for (const auto& [name, value] : doc.value->members) {
    bool known;
    if (auto fault = ReadMember(name, value, &r, &known)) return DecodeError("", *fault);
    if (!known) {
      return DecodeError("", ReadFault{ReadFault::Kind::kUnknownMember, "/" + PointerToken(name)});
    }
  }
  return r;
}

Error Validate(const Request& r) {
  if (!r.version) return NewProtocolError("INVALID_REQUEST", "/version", "version is required");
  if (*r.version != kProtocolVersion) {
    return NewProtocolError("UNSUPPORTED_VERSION", "/version", "supported protocol version is 1");
  }
  if (r.action != "discover" && r.action != "describe" && r.action != "run") {
    return NewProtocolError("INVALID_REQUEST", "/action", "expected discover, describe or run");
  }
  if (r.timeout_ms && (*r.timeout_ms < 1 || *r.timeout_ms > kMaxTimeoutMs)) {
    return NewProtocolError("INVALID_REQUEST", "/timeout_ms",
                            "expected 1 to 86400000 milliseconds");
  }
  if (r.action != "run" && (r.input || !r.profile.empty() || r.timeout_ms)) {
    return NewProtocolError("INVALID_REQUEST", "",
                            "input, profile and timeout_ms apply only to run");
  }
  return {};
}

Result<std::string> DescribeCommand(const Path& path, framework::Dependencies* deps,
                                    const std::vector<std::string>& canonical) {
  const framework::Command& target = *path.back();
  json data = json::object();
  data["command"] = canonical;
  data["usage"] = target.use;
  data["description"] = target.short_help;
  data["runnable"] = static_cast<bool>(target.bind_runner);
  data["commands"] = Children(target);
  if (target.bind_runner) {
    auto inspection = InspectCommand(path, deps, true);
    if (!inspection.ok()) return inspection.error();
    json cli = CliSchema(*inspection->flags);
    data["input_schema"] = cli;
    data["output_schema"] = json::object();
    if (RequiresInteraction(target)) data["requires_interaction"] = true;
    if (const auto& contract = inspection->contract) {
      data["cli_input_schema"] = std::move(cli);
      data["input_schema"] = InputSchema(*contract);
      data["output_schema"] = OutputSchema(contract->output, contract->list());
    }
  }
  return DumpSorted(data);
}

int Process(Env& env, const Runner& runner) {
  if (env.args.empty() || env.args.front() != "--agent") return runner(env);
  if (IsWorker(env)) return ServeWorker(env, runner);
  if (env.args.size() > 1) return runner(env);

  Result<std::string> read = ReadRequestBytes(*env.in);
  if (!read.ok()) return WriteFailure(*env.out, read.error(), {});
  if (env.in->bad()) {
    return WriteFailure(*env.out, lib::errors::New("read standard input: input error"), {});
  }
  std::string bytes = std::move(*read);
  if (std::optional<Request> peek = PeekRequest(bytes); peek && peek->action == "run") {
    if (peek->timeout_ms && (*peek->timeout_ms < 1 || *peek->timeout_ms > kMaxTimeoutMs)) {
      return WriteFailure(
          *env.out,
          NewProtocolError("INVALID_REQUEST", "/timeout_ms", "expected 1 to 86400000 milliseconds"),
          {});
    }
    Deadline deadline;
    if (peek->timeout_ms) {
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(*peek->timeout_ms);
    }
    return RunWorker(deadline, *env.out, bytes, peek->command, peek->input);
  }
  std::istringstream replay(bytes);
  Env copy = env;
  copy.in = &replay;
  return runner(copy);
}

int Serve(const Env& env, const TreeBuilder& build, const DependencyOpener& open, bool legacy) {
  std::ostream& out = *env.out;
  if (env.args.size() != 1) {
    return WriteFailure(out,
                        NewProtocolError("INVALID_REQUEST", "",
                                         "--agent takes one JSON request on stdin and no "
                                         "additional arguments"),
                        {});
  }
  Result<std::string> bytes = ReadRequestBytes(*env.in);
  if (!bytes.ok()) return WriteFailure(out, bytes.error(), {});
  auto request = ReadRequest(*bytes);
  if (!request.ok()) return WriteFailure(out, request.error(), {});
  if (Error err = Validate(*request)) return WriteFailure(out, err, {});

  OfflineDependencies offline(env);
  framework::CommandPtr root = build(offline.get(), env);
  auto resolved = Resolve(root, request->command);
  if (!resolved.ok()) return WriteFailure(out, resolved.error(), {});

  auto done = Dispatch(env, build, open, offline.get(), *request, resolved->path,
                       resolved->canonical, legacy);
  if (!done.ok()) return WriteFailure(out, done.error(), resolved->canonical);
  return WriteReply(out, SuccessReply(done->data, done->meta)) ? 0 : 1;
}

}  // namespace tq::agent
