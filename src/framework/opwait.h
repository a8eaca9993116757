// The operation waiter: returns an operation's metadata at once under --async, or waits until
// the operation is done while a progress line on the error stream shows the time waited.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "framework/context.h"
#include "framework/dependencies.h"
#include "framework/value.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"

namespace tq::framework {

// The SDK's long-running operation, as far as the waiter uses it.
class AbstractOperation {
 public:
  virtual ~AbstractOperation() = default;
  virtual std::string ID() const = 0;
  virtual Value Metadata() const = 0;
  // Polls until the operation is done; its failure, or the cancellation of `ctx`.
  virtual lib::errors::Error Wait(const Context& ctx) = 0;
  virtual Value Result() const = 0;
};

using TimeNowFunc = std::function<lib::clock::Time()>;

// Tick times: `next` blocks until the next tick (nullopt once `stop` is requested and no tick
// is waiting); `try_next` gives a tick that already arrived; `stop` ends the ticks.
struct TickSource {
  std::function<std::optional<lib::clock::Time>(std::stop_token)> next;
  std::function<std::optional<lib::clock::Time>()> try_next;
  std::function<void()> stop;
};
using NewTickerFunc = std::function<TickSource(lib::clock::Duration)>;

// A ticker of `clock`.
NewTickerFunc ClockTicker(lib::clock::Clock& clock);

struct OperationWaiter;
using Option = std::function<void(OperationWaiter&)>;

struct OperationWaiter {
  bool async = false;
  Context ctx;
  // Its cancellation also ends the progress output.
  Context progress_context;
  Dependencies* deps = nullptr;
  TimeNowFunc time_now;
  NewTickerFunc new_ticker;

  // The metadata under --async, else the result once the operation is done, else
  // "wait operation: %w" around an OperationError of the failure.
  lib::errors::Result<Value> Wait(AbstractOperation& op);
};

// A waiter over the run's clock; options apply in order.
OperationWaiter NewOperationWaiter(const Context& ctx, Dependencies* deps,
                                   const std::vector<Option>& options = {});
Option Async();

// "|", "/", "-", "\" in turn.
struct Throbber {
  std::string state;
  std::string Throb();
};

// Elapsed time rounded to whole seconds: "0s", "45s", "1m0s", "1h2m5s".
std::string ElapsedText(lib::clock::Duration d);

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void Tick(const lib::clock::Time& t) = 0;
  virtual void Finish(const lib::clock::Time& t) = 0;
};

// One line redrawn at every tick, replaced by "done (<elapsed>)" at the end.
class InteractiveProgress final : public Progress {
 public:
  InteractiveProgress(lib::clock::Time start, std::ostream& out) : start_(start), out_(&out) {}
  void Tick(const lib::clock::Time& t) override;
  void Finish(const lib::clock::Time& t) override;

 private:
  void Clear();
  lib::clock::Time start_;
  std::ostream* out_;
  Throbber throb_;
  size_t prev_line_size_ = 0;
  bool anything_printed_ = false;
};

// "...<elapsed>" at most every 5 seconds, then "...done (<elapsed>)".
class NonInteractiveProgress final : public Progress {
 public:
  NonInteractiveProgress(lib::clock::Time start, std::ostream& out) : start_(start), out_(&out) {}
  void Tick(const lib::clock::Time& t) override;
  void Finish(const lib::clock::Time& t) override;

 private:
  lib::clock::Time start_;
  std::ostream* out_;
  lib::clock::Time last_time_printed_;
};

}  // namespace tq::framework
