// Deep recursion without stack overflow: parsing and executing templates
// recurse as deeply as the template nests (a template may invoke itself up to
// the depth limit), so a recursive step that finds the thread's stack nearly
// used up continues on a new thread with a fresh stack and waits for it.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tq::output::tmpl {

// True when less than a safe reserve of the current thread's stack is left.
bool StackIsLow();

// Runs `fn` on a new thread with a large stack and waits for it; an
// exception leaving `fn` is thrown again here. Falls back to running it here
// when no thread can be made.
void RunOnFreshStack(const std::function<void()>& fn);

// Calls `fn` here, or on a fresh stack when this one runs low.
template <typename F>
auto WithStack(F&& fn) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (!StackIsLow()) return fn();
  if constexpr (std::is_void_v<R>) {
    RunOnFreshStack([&] { fn(); });
  } else {
    std::optional<R> result;
    RunOnFreshStack([&] { result.emplace(fn()); });
    return std::move(*result);
  }
}

}  // namespace tq::output::tmpl
