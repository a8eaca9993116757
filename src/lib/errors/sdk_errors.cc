#include "lib/errors/sdk_errors.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace tq::lib::errors {
namespace {

std::string JoinTexts(const std::vector<Error>& errs) {
  std::string text;
  for (size_t i = 0; i < errs.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += errs[i].Text();
  }
  return text;
}

}  // namespace

MessageError::MessageError(Error cause, std::string message)
    : Node(message + ": " + cause.Text()), cause_(std::move(cause)), message_(std::move(message)) {}

MultiError::MultiError(std::vector<Error> errs) : Node(JoinTexts(errs)), errs_(std::move(errs)) {}

Error WithMessage(const Error& err, std::string message) {
  if (!err) return {};
  if (err.node()->GrpcStatus().has_value()) {
    return Make<StatusMessageError>(err, std::move(message));
  }
  return Make<MessageError>(err, std::move(message));
}

std::vector<Error> Errors(const Error& err) {
  if (!err) return {};
  if (const std::vector<Error>* list = err.node()->ErrorList()) return *list;
  return {err};
}

Error Append(const Error& a, const Error& b) {
  if (!a) return b;
  if (!b) return a;
  std::vector<Error> all = Errors(a);
  std::vector<Error> more = Errors(b);
  all.insert(all.end(), more.begin(), more.end());
  return Make<MultiError>(std::move(all));
}

Error CombineConcurrently(std::vector<std::function<Error()>> functions) {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Error> results;  // room for every result: no task waits to deliver
  std::vector<std::thread> threads;
  threads.reserve(functions.size());
  for (std::function<Error()>& fn : functions) {
    threads.emplace_back([&mu, &cv, &results, fn = std::move(fn)] {
      Error result;
      try {
        result = fn();
      } catch (const std::exception& e) {
        result = Errorf("Panic recovered: %v", e.what());
      } catch (...) {
        result = Errorf("Panic recovered: %v", "unknown exception");
      }
      std::lock_guard<std::mutex> lock(mu);
      results.push_back(std::move(result));
      cv.notify_one();
    });
  }
  Error combined;
  for (size_t taken = 0; taken < threads.size(); ++taken) {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return !results.empty(); });
    Error next = std::move(results.front());
    results.pop_front();
    lock.unlock();
    combined = Append(combined, next);
  }
  for (std::thread& t : threads) t.join();
  return combined;
}

AuthError::AuthError(Error err)
    : Node(gofmt::Sprintf("authentication error: %v", err)), err_(std::move(err)) {}

DialError::DialError(Error err, std::string addr)
    : Node(gofmt::Sprintf("error dialing to endpoint '%s': %s", addr, err)),
      err_(std::move(err)),
      addr_(std::move(addr)) {}

EndpointNotFoundError::EndpointNotFoundError(std::string method)
    : Node("endpoint not found for method '" + method + "'"), method_(std::move(method)) {}

}  // namespace tq::lib::errors
