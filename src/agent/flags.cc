#include "agent/flags.h"

#include <algorithm>
#include <set>

#include "agent/documents.h"
#include "agent/errors.h"

namespace tq::agent {
namespace {

using lib::errors::Error;

const std::set<std::string, std::less<>>& ManagedFlags() {
  static const std::set<std::string, std::less<>> kNames = {
      "help",       "format",         "syntax",          "profile",           "no-pager",
      "no-browser", "no-user-output", "cli-auto-prompt", "no-cli-auto-prompt"};
  return kNames;
}

// A command-line text of one JSON value for a flag of `type`, or nullopt.
std::optional<std::string> FlagString(const std::string& type, const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::kString:
      return v.text;
    case JsonValue::Kind::kNumber:
      if (type == "number") return v.raw;
      if (type == "integer" && v.raw.find_first_of(".eE") == std::string::npos) return v.raw;
      return std::nullopt;
    case JsonValue::Kind::kBool:
      if (type == "boolean") return std::string(v.boolean ? "true" : "false");
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Strict reading of the command-line input object: the first fault in
// document order.
std::optional<ReadFault> CheckCLIShape(const JsonValue& input) {
  for (const auto& [name, value] : input.members) {
    std::string pointer = "/" + PointerToken(name);
    if (name == "args") {
      if (value.is_null()) continue;
      if (!value.is_array()) return ReadFault{ReadFault::Kind::kWrongKind, pointer};
      for (size_t i = 0; i < value.elements.size(); ++i) {
        const JsonValue& e = value.elements[i];
        if (!e.is_null() && !e.is_string()) {
          return ReadFault{ReadFault::Kind::kWrongKind, pointer + "/" + std::to_string(i)};
        }
      }
    } else if (name == "flags") {
      if (!value.is_null() && !value.is_object()) {
        return ReadFault{ReadFault::Kind::kWrongKind, pointer};
      }
    } else if (name == "stdin") {
      if (!value.is_null() && !value.is_string()) {
        return ReadFault{ReadFault::Kind::kWrongKind, pointer};
      }
    } else {
      return ReadFault{ReadFault::Kind::kUnknownMember, pointer};
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsAgentManagedFlag(std::string_view name) { return ManagedFlags().contains(name); }

lib::errors::Result<std::unique_ptr<FlagTable>> DescribeFlags(const Path& path,
                                                              framework::Dependencies* deps,
                                                              bool globals_in_place) {
  auto table = std::make_unique<FlagTable>();
  for (size_t i = 0; i < path.size(); ++i) {
    framework::Command& node = *path[i];
    auto set = std::make_unique<cli::FlagSet>(node.use);
    if (node.flag_binder) {
      if (i == 0 && globals_in_place) {
        table->globals = std::make_unique<config::GlobalParams>();
        table->globals->legacy_public_cli = LegacyPath(path);
        config::BindGlobalFlagsFor(*table->globals, *set);
      } else {
        node.flag_binder(*set);
      }
    } else if (i + 1 == path.size() && node.bind_runner) {
      auto load = node.bind_runner->BindFlags(*set, deps);
      if (!load.ok()) {
        return lib::errors::Errorf("describe flags for %s: %w", node.use, load.error());
      }
    }
    std::vector<cli::Flag*> flags;
    for (const auto& f : set->OrderedFlags()) flags.push_back(f.get());
    std::sort(flags.begin(), flags.end(),
              [](const cli::Flag* a, const cli::Flag* b) { return a->name < b->name; });
    for (cli::Flag* f : flags) {
      table->flags.erase(f->name);
      if (f->hidden) continue;
      if (i == 0 && IsAgentManagedFlag(f->name)) continue;
      table->flags[f->name] = FlagInfo{f, i == 0};
    }
    table->sets.push_back(std::move(set));
  }
  return table;
}

std::string ScalarType(const cli::Flag& flag) {
  std::string type = flag.value ? flag.value->Type() : "";
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (type == "bool") return "boolean";
  static const std::set<std::string, std::less<>> kIntegers = {
      "int",   "int8",   "int16",  "int32",  "int64", "uint",
      "uint8", "uint16", "uint32", "uint64", "count"};
  if (kIntegers.contains(type)) return "integer";
  if (type == "float32" || type == "float64") return "number";
  return "string";
}

nlohmann::json CliSchema(const FlagTable& table) {
  using nlohmann::json;
  json flags = json::object();
  for (const auto& [name, info] : table.flags) {
    std::string type = ScalarType(*info.flag);
    json scalar =
        type == "string" ? json{{"type", "string"}} : json{{"type", json::array({"string", type})}};
    flags[name] = json{{"oneOf", json::array({scalar, json{{"type", "array"}, {"items", scalar}}})},
                       {"description", info.flag->usage}};
  }
  return json{
      {"type", "object"},
      {"additionalProperties", false},
      {"properties",
       json{{"args", json{{"type", "array"}, {"items", json{{"type", "string"}}}}},
            {"flags",
             json{{"type", "object"}, {"additionalProperties", false}, {"properties", flags}}},
            {"stdin", json{{"type", "string"}}}}}};
}

bool HasCLIInputs(const std::optional<std::string>& input) {
  if (!input) return false;
  JsonParse parsed = ParseJson(*input);
  if (!parsed.value || !parsed.value->is_object()) return false;
  return parsed.value->Find("args") != nullptr || parsed.value->Find("flags") != nullptr ||
         parsed.value->Find("stdin") != nullptr;
}

lib::errors::Result<std::vector<std::string>> FlagTokens(const FlagInfo& info,
                                                         const std::string& path,
                                                         const JsonValue& value) {
  std::vector<const JsonValue*> values;
  bool listed = value.is_array();
  if (listed) {
    for (const JsonValue& e : value.elements) values.push_back(&e);
  } else {
    values.push_back(&value);
  }
  const std::string type = ScalarType(*info.flag);
  std::vector<std::string> tokens;
  for (size_t j = 0; j < values.size(); ++j) {
    std::optional<std::string> text = FlagString(type, *values[j]);
    if (text && type != "string" && info.flag->value && !info.flag->value->Set(*text).ok()) {
      text.reset();
    }
    if (!text) {
      return NewProtocolError("INVALID_REQUEST", listed ? path + "/" + std::to_string(j) : path,
                              "expected a CLI string or a value of the declared flag type");
    }
    tokens.push_back("--" + info.flag->name + "=" + *text);
  }
  return tokens;
}

lib::errors::Result<ParsedInput> ParseCLIInput(const std::optional<std::string>& input,
                                               const FlagTable& table) {
  ParsedInput parsed;
  if (!input || input->empty()) return parsed;
  if (!TrimJsonSpace(*input).starts_with("{")) {
    return NewProtocolError("INVALID_REQUEST", "/input", "expected an object");
  }
  JsonParse doc = ParseJson(*input);
  if (!doc.value) {
    return DecodeError("/input", ReadFault{ReadFault::Kind::kSyntax, doc.error.pointer});
  }
  const JsonValue& object = *doc.value;
  if (auto fault = CheckCLIShape(object)) return DecodeError("/input", *fault);

  for (const char* name : {"args", "flags", "stdin"}) {
    const JsonValue* v = object.Find(name);
    if (v != nullptr && v->is_null()) {
      return NewProtocolError("INVALID_REQUEST", std::string("/input/") + name,
                              "expected a non-null value");
    }
  }
  if (const JsonValue* args = object.Find("args")) {
    for (size_t i = 0; i < args->elements.size(); ++i) {
      if (!args->elements[i].is_string()) {
        return NewProtocolError("INVALID_REQUEST", "/input/args/" + std::to_string(i),
                                "expected a string");
      }
      parsed.args.push_back(args->elements[i].text);
    }
  }
  if (const JsonValue* flags = object.Find("flags")) {
    std::vector<const std::pair<std::string, JsonValue>*> members;
    for (const auto& m : flags->members) members.push_back(&m);
    std::sort(members.begin(), members.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* m : members) {
      std::string path = "/input/flags/" + PointerToken(m->first);
      auto it = table.flags.find(m->first);
      if (it == table.flags.end()) {
        return NewProtocolError("UNKNOWN_FIELD", path,
                                "unknown flag; describe the command for accepted flag names");
      }
      auto tokens = FlagTokens(it->second, path, m->second);
      if (!tokens.ok()) return tokens.error();
      auto& into = it->second.global ? parsed.global_tokens : parsed.command_tokens;
      into.insert(into.end(), tokens->begin(), tokens->end());
    }
  }
  if (const JsonValue* in = object.Find("stdin")) parsed.stdin_text = in->text;
  return parsed;
}

}  // namespace tq::agent
