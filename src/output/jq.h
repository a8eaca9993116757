// jq queries over generic JSON values, through libjq.
#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lib/errors/result.h"

namespace tq::output {

class JqQuery {
 public:
  ~JqQuery();
  // Runs the query on `input` and returns its results in order. A runtime
  // error of the query, or no answer within `limit`, fails. The query runs on
  // a worker thread that is abandoned (not stopped) when the limit passes.
  lib::errors::Result<std::vector<nlohmann::json>> Run(
      const nlohmann::json& input, std::chrono::seconds limit = std::chrono::seconds(120));

  struct State;

 private:
  friend lib::errors::Result<std::unique_ptr<JqQuery>> CompileJq(const std::string& expression);
  std::shared_ptr<State> state_;
};

// Parses and compiles `expression` ($ENV and env available). The engine's
// messages are returned as the error, never printed.
lib::errors::Result<std::unique_ptr<JqQuery>> CompileJq(const std::string& expression);

}  // namespace tq::output
