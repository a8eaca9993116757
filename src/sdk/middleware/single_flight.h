// A group that runs one call per key at a time: callers that ask under a key
// while its call runs wait for it and get its result.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tq::sdk::middleware {

template <typename R>
class SingleFlight {
 public:
  // Runs `fn` unless a call under `key` is running; then waits for that one.
  R Do(const std::string& key, const std::function<R()>& fn) {
    std::shared_future<R> result;
    std::promise<R> promise;
    bool leader = false;
    {
      std::lock_guard lock(mu_);
      auto it = flights_.find(key);
      if (it != flights_.end()) {
        result = it->second;
      } else {
        result = promise.get_future().share();
        flights_.emplace(key, result);
        leader = true;
      }
    }
    if (!leader) return result.get();
    R value = fn();
    {
      std::lock_guard lock(mu_);
      flights_.erase(key);
    }
    promise.set_value(value);
    return value;
  }

 private:
  std::mutex mu_;
  std::map<std::string, std::shared_future<R>> flights_;
};

}  // namespace tq::sdk::middleware
