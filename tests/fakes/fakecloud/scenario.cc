#include "fakes/fakecloud/scenario.h"

#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/time_util.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "schema/pool.h"

namespace tq::fakes {
namespace {

namespace pb = google::protobuf;
using nlohmann::json;

bool CheckKeys(const json& object, std::initializer_list<std::string_view> allowed,
               const std::string& where, std::string* error) {
  if (!object.is_object()) {
    *error = where + ": an object is expected";
    return false;
  }
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      *error = where + ": unknown key \"" + key + "\"";
      return false;
    }
  }
  return true;
}

bool GetString(const json& object, const char* key, const std::string& where, std::string* out,
               std::string* error) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_string()) {
    *error = where + ": \"" + key + "\" must be a string";
    return false;
  }
  *out = it->get<std::string>();
  return true;
}

bool GetInt(const json& object, const char* key, const std::string& where, int* out,
            std::string* error) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_number_integer()) {
    *error = where + ": \"" + key + "\" must be an integer";
    return false;
  }
  *out = it->get<int>();
  return true;
}

bool GetMetadata(const json& object, const char* key, const std::string& where,
                 std::vector<std::pair<std::string, std::string>>* out, std::string* error) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_object()) {
    *error = where + ": \"" + key + "\" must be an object of strings";
    return false;
  }
  for (const auto& [k, v] : it->items()) {
    if (!v.is_string()) {
      *error = where + ": \"" + key + "\" must be an object of strings";
      return false;
    }
    out->emplace_back(k, v.get<std::string>());
  }
  return true;
}

// An operation plan from {"operation": {...}, "pending_polls": ..., ...}.
bool ParsePlan(const json& object, const std::string& where, OperationPlan* plan,
               std::string* error) {
  std::unique_ptr<pb::Message> op = schema::NewMessage("tarvon.rozuz.operation.Operation");
  if (op == nullptr) {
    *error = "the schema has no Operation";
    return false;
  }
  const json& body = object.at("operation");
  if (!body.is_object()) {
    *error = where + ": \"operation\" must be an object";
    return false;
  }
  auto status = pb::util::JsonStringToMessage(body.dump(), op.get());
  if (!status.ok()) {
    *error = where + ": bad operation: " + std::string(status.message());
    return false;
  }
  if (!schema::FromDynamic(*op, &plan->operation)) {
    *error = where + ": bad operation";
    return false;
  }
  if (auto it = object.find("done_at_once"); it != object.end()) {
    if (!it->is_boolean()) {
      *error = where + ": \"done_at_once\" must be true or false";
      return false;
    }
    plan->done_at_once = it->get<bool>();
  }
  return GetInt(object, "pending_polls", where, &plan->pending_polls, error) &&
         GetInt(object, "not_found_polls", where, &plan->not_found_polls, error) &&
         GetString(object, "poll_interval", where, &plan->poll_interval, error);
}

bool ParseReply(const json& object, const std::string& where, Reply* out, std::string* error) {
  if (!CheckKeys(object,
                 {"response", "responses", "response_text", "error", "operation", "pending_polls",
                  "not_found_polls", "done_at_once", "poll_interval", "headers", "trailers"},
                 where, error)) {
    return false;
  }
  int kinds = 0;
  for (const char* k : {"response", "responses", "response_text", "error", "operation"}) {
    kinds += object.contains(k) ? 1 : 0;
  }
  if (kinds != 1) {
    *error = where +
             ": a reply holds exactly one of \"response\", \"responses\", \"response_text\", "
             "\"error\" and \"operation\"";
    return false;
  }
  if (!object.contains("operation")) {
    for (const char* k : {"pending_polls", "not_found_polls", "done_at_once", "poll_interval"}) {
      if (object.contains(k)) {
        *error = where + ": \"" + k + "\" belongs to an \"operation\" reply";
        return false;
      }
    }
  }
  Reply reply;
  if (object.contains("response")) {
    reply = Reply::OkJson(object["response"].dump());
  } else if (object.contains("responses")) {
    const json& list = object["responses"];
    if (!list.is_array()) {
      *error = where + ": \"responses\" must be a list";
      return false;
    }
    for (const json& r : list) reply.AndJson(r.dump());
  } else if (object.contains("response_text")) {
    std::string text;
    if (!GetString(object, "response_text", where, &text, error)) return false;
    reply = Reply::OkText(text);
  } else if (object.contains("error")) {
    reply = Reply::ErrorJson(object["error"].dump());
  } else {
    OperationPlan plan;
    if (!ParsePlan(object, where, &plan, error)) return false;
    reply = Reply::Operation(std::move(plan));
  }
  std::vector<std::pair<std::string, std::string>> headers, trailers;
  if (!GetMetadata(object, "headers", where, &headers, error) ||
      !GetMetadata(object, "trailers", where, &trailers, error)) {
    return false;
  }
  for (auto& [k, v] : headers) reply.Header(k, v);
  for (auto& [k, v] : trailers) reply.Trailer(k, v);
  *out = std::move(reply);
  return true;
}

bool ApplyEndpoints(const json& list, FakeCloud* fake, std::string* error) {
  if (!list.is_array()) {
    *error = "\"endpoints\" must be a list";
    return false;
  }
  std::vector<Endpoint> endpoints;
  for (const json& e : list) {
    Endpoint entry;
    if (!CheckKeys(e, {"id", "address"}, "endpoint", error) ||
        !GetString(e, "id", "endpoint", &entry.id, error) ||
        !GetString(e, "address", "endpoint", &entry.address, error)) {
      return false;
    }
    endpoints.push_back(std::move(entry));
  }
  fake->SetEndpoints(std::move(endpoints));
  return true;
}

bool ApplyIam(const json& object, FakeCloud* fake, std::string* error) {
  if (!CheckKeys(object, {"token", "service_account_token", "expires_at"}, "iam", error)) {
    return false;
  }
  IamTokens tokens;
  std::string expires;
  if (!GetString(object, "token", "iam", &tokens.token, error) ||
      !GetString(object, "service_account_token", "iam", &tokens.service_account_token, error) ||
      !GetString(object, "expires_at", "iam", &expires, error)) {
    return false;
  }
  if (!expires.empty()) {
    pb::Timestamp ts;
    if (!pb::util::TimeUtil::FromString(expires, &ts)) {
      *error = "iam: \"expires_at\" is not an RFC 3339 time";
      return false;
    }
    tokens.expires_at = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(ts.seconds()) + std::chrono::nanoseconds(ts.nanos())));
  }
  fake->SetIamTokens(std::move(tokens));
  return true;
}

}  // namespace

bool LoadScenario(std::string_view text, FakeCloud* fake, std::string* error) {
  json root = json::parse(std::string(text), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    *error = "the scenario is not valid JSON";
    return false;
  }
  if (!CheckKeys(root, {"endpoints", "iam", "operations", "methods"}, "scenario", error)) {
    return false;
  }
  if (root.contains("endpoints") && !ApplyEndpoints(root["endpoints"], fake, error)) return false;
  if (root.contains("iam") && !ApplyIam(root["iam"], fake, error)) return false;
  if (root.contains("operations")) {
    const json& list = root["operations"];
    if (!list.is_array()) {
      *error = "\"operations\" must be a list";
      return false;
    }
    for (const json& o : list) {
      OperationPlan plan;
      if (!CheckKeys(
              o, {"operation", "pending_polls", "not_found_polls", "done_at_once", "poll_interval"},
              "operations", error)) {
        return false;
      }
      if (!o.contains("operation")) {
        *error = "operations: an entry needs \"operation\"";
        return false;
      }
      if (!ParsePlan(o, "operations", &plan, error)) return false;
      fake->AddOperation(std::move(plan));
    }
  }
  if (root.contains("methods")) {
    const json& methods = root["methods"];
    if (!methods.is_object()) {
      *error = "\"methods\" must be an object";
      return false;
    }
    for (const auto& [method, replies] : methods.items()) {
      json list = replies.is_array() ? replies : json::array({replies});
      if (list.empty()) {
        *error = method + ": no reply";
        return false;
      }
      for (const json& r : list) {
        Reply reply;
        std::string reason;
        if (!ParseReply(r, method, &reply, error)) return false;
        if (!fake->Script(method, reply, &reason)) {
          *error = method + ": " + reason;
          return false;
        }
      }
    }
  }
  return true;
}

bool LoadScenarioFile(const std::string& path, FakeCloud* fake, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadScenario(text.str(), fake, error);
}

}  // namespace tq::fakes
