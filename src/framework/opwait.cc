#include "framework/opwait.h"

#include <sstream>
#include <thread>

#include "framework/clierrors.h"
#include "lib/gofmt/duration.h"

namespace tq::framework {
namespace {

using lib::clock::Duration;
using lib::clock::Time;
using lib::errors::Error;
using lib::errors::Field;
using lib::errors::Result;

constexpr Duration kTickInterval = std::chrono::milliseconds(500);

// The progress task: ticks feed the printer until stopped; the printer's Finish has run when
// Stop returns.
class UserOutput {
 public:
  UserOutput(OperationWaiter& waiter, Time start) {
    stop_link_ = waiter.progress_context.OnDone([this] { stop_.request_stop(); });
    Dependencies* deps = waiter.deps;
    const bool interactive = deps != nullptr && deps->Interactive();
    std::ostream* out = deps != nullptr ? &deps->Stderr() : nullptr;
    TickSource ticks = waiter.new_ticker(kTickInterval);
    thread_ = std::thread([this, interactive, out, start, ticks] {
      std::unique_ptr<Progress> printer;
      std::ostringstream discard;
      std::ostream& target = out != nullptr ? *out : discard;
      if (interactive) {
        printer = std::make_unique<InteractiveProgress>(start, target);
      } else {
        printer = std::make_unique<NonInteractiveProgress>(start, target);
      }
      Time last = start;
      while (auto t = ticks.next(stop_.get_token())) {
        last = *t;
        printer->Tick(*t);
      }
      // Ticks that arrived before the stop still count.
      while (auto t = ticks.try_next()) {
        last = *t;
        printer->Tick(*t);
      }
      printer->Finish(last);
      target.flush();
      ticks.stop();
    });
  }

  void Stop() {
    stop_link_.reset();
    stop_.request_stop();
    if (thread_.joinable()) thread_.join();
  }
  ~UserOutput() { Stop(); }

 private:
  std::stop_source stop_;
  std::unique_ptr<Context::Registration> stop_link_;
  std::thread thread_;
};

}  // namespace

NewTickerFunc ClockTicker(lib::clock::Clock& clock) {
  return [&clock](Duration d) {
    std::shared_ptr<lib::clock::Ticker> ticker = clock.NewTicker(d);
    TickSource source;
    source.next = [ticker](std::stop_token stop) { return ticker->C().Receive(stop); };
    source.try_next = [ticker] { return ticker->C().TryReceive(); };
    source.stop = [ticker] { ticker->Stop(); };
    return source;
  };
}

OperationWaiter NewOperationWaiter(const Context& ctx, Dependencies* deps,
                                   const std::vector<Option>& options) {
  OperationWaiter waiter;
  waiter.ctx = ctx;
  waiter.progress_context = ctx;
  waiter.deps = deps;
  static lib::clock::RealClock real_clock;
  lib::clock::Clock& clock = deps != nullptr ? deps->Clock() : real_clock;
  waiter.time_now = [&clock] { return clock.Now(); };
  waiter.new_ticker = ClockTicker(clock);
  for (const Option& option : options) option(waiter);
  return waiter;
}

Option Async() {
  return [](OperationWaiter& w) { w.async = true; };
}

Result<Value> OperationWaiter::Wait(AbstractOperation& op) {
  DiscardLogger discard;
  framework::Logger* log = deps != nullptr && deps->Logger() != nullptr ? deps->Logger() : &discard;
  const std::string id = op.ID();
  if (async) {
    log->Debug("Operation polling skipped (async)", {Field::String("operation_id", id)});
    return op.Metadata();
  }
  const Time start = time_now();
  log->Debug("Operation polling started",
             {Field::String("operation_id", id), Field::Duration("interval", kTickInterval)});
  UserOutput output(*this, time_now());
  if (Error err = op.Wait(ctx)) {
    log->Debug("Operation polling failed", {Field::String("operation_id", id),
                                            Field::Duration("elapsed", time_now().Sub(start)),
                                            Field::NamedError("error", err)});
    Error wrapped = lib::errors::Errorf("wait operation: %w", NewOperationError(err, id));
    output.Stop();
    return wrapped;
  }
  log->Debug("Operation completed", {Field::String("operation_id", id),
                                     Field::Duration("elapsed", time_now().Sub(start))});
  Value result = op.Result();
  output.Stop();
  return result;
}

std::string Throbber::Throb() {
  if (state == "|") {
    state = "/";
  } else if (state == "/") {
    state = "-";
  } else if (state == "-") {
    state = "\\";
  } else {
    state = "|";
  }
  return state;
}

std::string ElapsedText(Duration d) {
  return lib::gofmt::DurationString(lib::gofmt::RoundDuration(d, std::chrono::seconds(1)));
}

void InteractiveProgress::Clear() { *out_ << "\r" << std::string(prev_line_size_, ' ') << "\r"; }

void InteractiveProgress::Tick(const Time& t) {
  Clear();
  const std::string line = throb_.Throb() + " " + ElapsedText(t.Sub(start_));
  *out_ << line;
  out_->flush();
  prev_line_size_ = line.size();
  anything_printed_ = true;
}

void InteractiveProgress::Finish(const Time& t) {
  if (!anything_printed_) return;
  Clear();
  *out_ << "done (" << ElapsedText(t.Sub(start_)) << ")\n";
}

void NonInteractiveProgress::Tick(const Time& t) {
  if (t.Sub(last_time_printed_) < std::chrono::seconds(5)) return;
  last_time_printed_ = t;
  *out_ << "..." << ElapsedText(t.Sub(start_));
  out_->flush();
}

void NonInteractiveProgress::Finish(const Time& t) {
  if (last_time_printed_.IsZero()) return;
  *out_ << "...done (" << ElapsedText(t.Sub(start_)) << ")\n";
}

}  // namespace tq::framework
