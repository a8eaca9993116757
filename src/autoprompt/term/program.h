// A small terminal program: raw mode on the alternate screen, an event loop that feeds key,
// paste and window-size messages to an application's Update, runs the commands it returns on
// threads of their own, and redraws the application's View after every message.
#pragma once

#include <termios.h>

#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "autoprompt/term/keys.h"
#include "framework/context.h"
#include "lib/errors/errors.h"

namespace tq::autoprompt::term {

// Any value fed to Update: Key, WindowSize, or an application's own message.
using Msg = std::any;

struct WindowSize {
  int width = 0;
  int height = 0;
};

// Work for a thread of its own whose message goes back to Update; or the end of the loop;
// or several commands at once.
struct Cmd {
  std::function<Msg()> run;
  bool quit = false;
  std::vector<Cmd> batch;

  explicit operator bool() const { return run || quit || !batch.empty(); }
  static Cmd Quit() { return Cmd{nullptr, true, {}}; }
  // `msg` after `delay`.
  static Cmd Tick(std::chrono::milliseconds delay, Msg msg);
  // The non-empty ones: none, the one alone, or a batch.
  static Cmd Batch(std::vector<Cmd> cmds);
};

class App {
 public:
  virtual ~App() = default;
  virtual Cmd Init() = 0;
  virtual Cmd Update(const Msg& msg) = 0;
  virtual std::string View() = 0;
};

class Program {
 public:
  // `in_fd` and `out_fd` must be a terminal; the loop ends when `ctx` ends.
  Program(App& app, int in_fd, int out_fd, framework::Context ctx);
  ~Program();

  // Runs until a quit command or the context's end; a failure to use the terminal or the
  // context's end is an error.
  lib::errors::Error Run();

  // Gives the terminal back to the shell (normal mode, main screen) and stops reading keys
  // until Restore. Callable from any thread.
  lib::errors::Error Release();
  void Restore();

 private:
  struct Queue;
  lib::errors::Error EnterTerminal();
  void LeaveTerminal();
  void Spawn(Cmd cmd);
  // False once a quit command arrived.
  bool Process(const Msg& msg);
  void Draw(bool force);

  App& app_;
  int in_fd_;
  int out_fd_;
  framework::Context ctx_;
  std::shared_ptr<Queue> queue_;
  std::string last_frame_;
  bool raw_ = false;
  termios saved_{};
  bool have_saved_ = false;
  std::thread::id loop_thread_;
  std::atomic<bool> running_{false};

  std::mutex suspend_mu_;
  std::condition_variable suspend_cv_;
  bool suspend_requested_ = false;
  bool suspended_ = false;
  bool redraw_ = false;
};

}  // namespace tq::autoprompt::term
