// A cache of loaded values under string keys, each kept for a time-to-live, where concurrent
// requests for one key share a single load. Failed loads are not kept; an expired entry goes
// when it is read. A caller that stops waiting (its context ended) leaves the load running,
// and a successful load still fills the cache.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "framework/context.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"

namespace tq::autoprompt {

template <typename T>
class TTL {
 public:
  using Load = std::function<lib::errors::Result<T>(const framework::Context&)>;

  explicit TTL(std::shared_ptr<lib::clock::Clock> clock)
      : state_(std::make_shared<State>(std::move(clock))) {}

  // The value; an entry read after its expiry is removed (one read exactly at it is served).
  std::optional<T> Get(const std::string& key) { return state_->Get(key); }
  void Put(const std::string& key, T value, lib::clock::Duration ttl) {
    state_->Put(key, std::move(value), ttl);
  }
  void Invalidate(const std::string& key) {
    std::lock_guard<std::mutex> lock(state_->mu);
    state_->entries.erase(key);
  }

  // The cached value, else the result of the key's one running load (started with `ctx` when
  // none runs), or the context's end: "context canceled".
  lib::errors::Result<T> DoContext(const framework::Context& ctx, const std::string& key,
                                   lib::clock::Duration ttl, Load load) {
    if (auto v = Get(key)) return *v;
    std::shared_ptr<Flight> flight;
    {
      std::lock_guard<std::mutex> lock(state_->mu);
      // Looked up again under the lock that also guards the flights: a flight stores its value
      // before it leaves, so a caller sees one or the other.
      if (auto v = state_->GetLocked(key)) return *v;
      auto it = state_->flights.find(key);
      if (it != state_->flights.end()) {
        flight = it->second;
      } else {
        flight = std::make_shared<Flight>();
        state_->flights[key] = flight;
        std::thread([state = state_, flight, key, ttl, load = std::move(load), ctx] {
          lib::errors::Result<T> result = lib::errors::New("load did not run");
          if (auto v = state->Get(key)) {
            result = *v;
          } else {
            result = load(ctx);
            if (result.ok()) state->Put(key, result.value(), ttl);
          }
          {
            std::lock_guard<std::mutex> lock(state->mu);
            state->flights.erase(key);
          }
          std::lock_guard<std::mutex> lock(flight->mu);
          flight->result.emplace(std::move(result));
          flight->cv.notify_all();
        }).detach();
      }
    }
    auto registration = ctx.OnDone([flight] {
      std::lock_guard<std::mutex> lock(flight->mu);
      flight->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(flight->mu);
    flight->cv.wait(lock, [&] { return flight->result.has_value() || ctx.Done(); });
    if (flight->result) return *flight->result;
    return lib::errors::New("context canceled");
  }

  lib::errors::Result<T> Do(const std::string& key, lib::clock::Duration ttl, Load load) {
    return DoContext(framework::Context::Background(), key, ttl, std::move(load));
  }

 private:
  struct Entry {
    T value;
    lib::clock::Time expires_at;
  };
  struct Flight {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<lib::errors::Result<T>> result;
  };
  struct State {
    explicit State(std::shared_ptr<lib::clock::Clock> c) : clock(std::move(c)) {}
    std::optional<T> Get(const std::string& key) {
      std::lock_guard<std::mutex> lock(mu);
      return GetLocked(key);
    }
    std::optional<T> GetLocked(const std::string& key) {
      auto it = entries.find(key);
      if (it == entries.end()) return std::nullopt;
      if (clock->Now().After(it->second.expires_at)) {
        entries.erase(it);
        return std::nullopt;
      }
      return it->second.value;
    }
    void Put(const std::string& key, T value, lib::clock::Duration ttl) {
      std::lock_guard<std::mutex> lock(mu);
      entries.insert_or_assign(key, Entry{std::move(value), clock->Now().Add(ttl)});
    }
    std::shared_ptr<lib::clock::Clock> clock;
    std::mutex mu;
    std::map<std::string, Entry> entries;
    std::map<std::string, std::shared_ptr<Flight>> flights;
  };

  std::shared_ptr<State> state_;
};

}  // namespace tq::autoprompt
