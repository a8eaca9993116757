#include "output/jq.h"

#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <jq.h>
#include <jv.h>
}

namespace tq::output {

using lib::errors::Error;

struct JqQuery::State {
  jq_state* jq = nullptr;
  std::vector<std::string> messages;
  std::mutex mu;
  bool busy = false;  // a run was abandoned; the state is never torn down then
};

namespace {

void OnMessage(void* data, jv msg) {
  auto* state = static_cast<JqQuery::State*>(data);
  std::string text;
  if (jv_get_kind(msg) == JV_KIND_STRING) {
    text = jv_string_value(msg);
  } else {
    jv dumped = jv_dump_string(jv_copy(msg), 0);
    text = jv_string_value(dumped);
    jv_free(dumped);
  }
  jv_free(msg);
  std::lock_guard<std::mutex> lock(state->mu);
  state->messages.push_back(text);
}

std::string InvalidMessage(jv value) {
  jv msg = jv_invalid_get_msg(value);
  std::string text;
  if (jv_get_kind(msg) == JV_KIND_STRING) {
    text = jv_string_value(msg);
  } else {
    jv dumped = jv_dump_string(jv_copy(msg), 0);
    text = jv_string_value(dumped);
    jv_free(dumped);
  }
  jv_free(msg);
  return text;
}

}  // namespace

JqQuery::~JqQuery() {
  if (state_ && !state_->busy && state_->jq != nullptr) jq_teardown(&state_->jq);
}

lib::errors::Result<std::unique_ptr<JqQuery>> CompileJq(const std::string& expression) {
  auto state = std::make_shared<JqQuery::State>();
  state->jq = jq_init();
  if (state->jq == nullptr) return lib::errors::New("jq: cannot initialise");
  jq_set_error_cb(state->jq, OnMessage, state.get());
  if (!jq_compile(state->jq, expression.c_str())) {
    std::string text;
    for (const std::string& m : state->messages) {
      if (!text.empty()) text += "\n";
      text += m;
    }
    jq_teardown(&state->jq);
    return lib::errors::New(text.empty() ? "jq: compile error" : text);
  }
  std::unique_ptr<JqQuery> q(new JqQuery());
  q->state_ = std::move(state);
  return q;
}

lib::errors::Result<std::vector<nlohmann::json>> JqQuery::Run(const nlohmann::json& input,
                                                              std::chrono::seconds limit) {
  struct Outcome {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::vector<nlohmann::json> results;
    std::string error;
  };
  auto outcome = std::make_shared<Outcome>();
  std::shared_ptr<State> state = state_;
  std::string text = input.dump();
  std::thread worker([state, outcome, text]() {
    std::vector<nlohmann::json> results;
    std::string error;
    jv value = jv_parse(text.c_str());
    jq_start(state->jq, value, 0);
    for (;;) {
      jv r = jq_next(state->jq);
      if (jq_halted(state->jq)) {
        // halt ends the results; halt_error ends them as a failure.
        jv_free(r);
        jv code = jq_get_exit_code(state->jq);
        jv msg = jq_get_error_message(state->jq);
        if (jv_get_kind(msg) == JV_KIND_STRING) {
          error = jv_string_value(msg);
        } else if (jv_is_valid(jv_copy(code))) {
          jv dumped = jv_dump_string(jv_copy(msg), 0);
          error = std::string("jq: error (at <unknown>): ") + jv_string_value(dumped);
          jv_free(dumped);
        }
        jv_free(code);
        jv_free(msg);
        break;
      }
      if (!jv_is_valid(r)) {
        if (jv_invalid_has_msg(jv_copy(r)))
          error = InvalidMessage(r);
        else
          jv_free(r);
        break;
      }
      jv dumped = jv_dump_string(r, 0);
      results.push_back(nlohmann::json::parse(jv_string_value(dumped)));
      jv_free(dumped);
    }
    std::lock_guard<std::mutex> lock(outcome->mu);
    outcome->results = std::move(results);
    outcome->error = std::move(error);
    outcome->done = true;
    outcome->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(outcome->mu);
  if (!outcome->cv.wait_for(lock, limit, [&] { return outcome->done; })) {
    state_->busy = true;
    worker.detach();
    return lib::errors::New("jq: query timed out");
  }
  lock.unlock();
  worker.join();
  if (!outcome->error.empty()) return lib::errors::New(outcome->error);
  return std::move(outcome->results);
}

}  // namespace tq::output
