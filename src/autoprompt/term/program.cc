#include "autoprompt/term/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace tq::autoprompt::term {
namespace {

using lib::errors::Error;

std::atomic<int> g_winch_fd{-1};

void OnWinch(int) {
  int fd = g_winch_fd.load();
  if (fd >= 0) {
    char b = 'w';
    (void)!write(fd, &b, 1);
  }
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

WindowSize SizeOf(int fd) {
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_col, ws.ws_row};
}

constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?2004h\x1b[?25l\x1b[?7l\x1b[H\x1b[2J";
constexpr char kLeaveScreen[] = "\x1b[?7h\x1b[?25h\x1b[?2004l\x1b[?1049l";

}  // namespace

Cmd Cmd::Tick(std::chrono::milliseconds delay, Msg msg) {
  return Cmd{[delay, msg] {
               std::this_thread::sleep_for(delay);
               return msg;
             },
             false,
             {}};
}

Cmd Cmd::Batch(std::vector<Cmd> cmds) {
  std::vector<Cmd> kept;
  for (auto& c : cmds) {
    if (c) kept.push_back(std::move(c));
  }
  if (kept.empty()) return Cmd{};
  if (kept.size() == 1) return kept.front();
  return Cmd{nullptr, false, std::move(kept)};
}

// Messages from command threads, and the pipe that wakes the loop. Shared with those threads,
// which may outlive the program.
struct Program::Queue {
  std::mutex mu;
  std::deque<Msg> msgs;
  int wake[2] = {-1, -1};

  Queue() {
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  }
  ~Queue() {
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
  }
  void Wake() {
    char b = 'x';
    (void)!write(wake[1], &b, 1);
  }
  void Push(Msg m) {
    {
      std::lock_guard<std::mutex> lock(mu);
      msgs.push_back(std::move(m));
    }
    Wake();
  }
  std::deque<Msg> Take() {
    char buf[64];
    while (read(wake[0], buf, sizeof buf) > 0) {
    }
    std::lock_guard<std::mutex> lock(mu);
    return std::exchange(msgs, {});
  }
};

Program::Program(App& app, int in_fd, int out_fd, framework::Context ctx)
    : app_(app),
      in_fd_(in_fd),
      out_fd_(out_fd),
      ctx_(std::move(ctx)),
      queue_(std::make_shared<Queue>()) {}

Program::~Program() { LeaveTerminal(); }

Error Program::EnterTerminal() {
  if (!have_saved_) {
    if (tcgetattr(in_fd_, &saved_) != 0) {
      return lib::errors::New(std::string("get terminal mode: ") + std::strerror(errno));
    }
    have_saved_ = true;
  }
  termios raw = saved_;
  cfmakeraw(&raw);
  if (tcsetattr(in_fd_, TCSAFLUSH, &raw) != 0) {
    return lib::errors::New(std::string("set terminal mode: ") + std::strerror(errno));
  }
  raw_ = true;
  WriteAll(out_fd_, kEnterScreen);
  last_frame_.clear();
  return Error();
}

void Program::LeaveTerminal() {
  if (!raw_) return;
  WriteAll(out_fd_, kLeaveScreen);
  if (have_saved_) tcsetattr(in_fd_, TCSAFLUSH, &saved_);
  raw_ = false;
}

void Program::Spawn(Cmd cmd) {
  if (!cmd) return;
  if (cmd.quit) {
    queue_->Push(Cmd::Quit());
    return;
  }
  for (auto& c : cmd.batch) Spawn(std::move(c));
  if (cmd.run) {
    std::thread([q = queue_, run = std::move(cmd.run)] {
      Msg m = run();
      if (m.has_value()) q->Push(std::move(m));
    }).detach();
  }
}

bool Program::Process(const Msg& msg) {
  if (const Cmd* c = std::any_cast<Cmd>(&msg); c != nullptr && c->quit) return false;
  Cmd cmd = app_.Update(msg);
  if (cmd.quit) return false;
  bool quit = false;
  for (auto& c : cmd.batch) quit = quit || c.quit;
  if (quit) return false;
  Spawn(std::move(cmd));
  return true;
}

void Program::Draw(bool force) {
  std::string view = app_.View();
  if (!force && view == last_frame_) return;
  last_frame_ = view;
  std::string frame = "\x1b[H";
  size_t start = 0;
  while (true) {
    size_t nl = view.find('\n', start);
    frame += view.substr(start, nl == std::string::npos ? nl : nl - start);
    frame += "\x1b[K";
    if (nl == std::string::npos) break;
    frame += "\r\n";
    start = nl + 1;
  }
  frame += "\x1b[J";
  WriteAll(out_fd_, frame);
}

Error Program::Run() {
  if (!isatty(in_fd_) || !isatty(out_fd_)) return lib::errors::New("not a terminal");
  if (queue_->wake[0] < 0) return lib::errors::New("create wake pipe failed");
  int winch[2];
  if (pipe2(winch, O_CLOEXEC | O_NONBLOCK) != 0)
    return lib::errors::New("create signal pipe failed");
  g_winch_fd = winch[1];
  struct sigaction sa {
  }, old_sa{};
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, &old_sa);
  auto cleanup = [&] {
    sigaction(SIGWINCH, &old_sa, nullptr);
    g_winch_fd = -1;
    close(winch[0]);
    close(winch[1]);
  };
  if (Error e = EnterTerminal()) {
    cleanup();
    return e;
  }
  loop_thread_ = std::this_thread::get_id();
  running_ = true;
  KeyDecoder decoder;
  bool go_on = Process(WindowSize(SizeOf(out_fd_)));
  if (go_on) Spawn(app_.Init());
  Error result;
  while (go_on) {
    bool suspended;
    {
      std::unique_lock<std::mutex> lock(suspend_mu_);
      if (suspend_requested_ && !suspended_) {
        suspended_ = true;
        suspend_cv_.notify_all();
      }
      suspended = suspended_;
      if (!suspended && redraw_) {
        redraw_ = false;
        lock.unlock();
        Draw(true);
      }
    }
    if (!suspended) Draw(false);
    if (ctx_.Done()) {
      result = lib::errors::New("context canceled");
      break;
    }
    pollfd fds[3] = {{queue_->wake[0], POLLIN, 0}, {winch[0], POLLIN, 0}, {in_fd_, POLLIN, 0}};
    int nfds = suspended ? 2 : 3;
    int rc = poll(fds, static_cast<nfds_t>(nfds), 200);
    if (rc < 0) {
      if (errno == EINTR) continue;
      result = lib::errors::New(std::string("poll: ") + std::strerror(errno));
      break;
    }
    if (fds[1].revents & POLLIN) {
      char buf[64];
      while (read(winch[0], buf, sizeof buf) > 0) {
      }
      go_on = Process(WindowSize(SizeOf(out_fd_)));
    }
    if (go_on && nfds == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buf[4096];
      ssize_t n = read(in_fd_, buf, sizeof buf);
      if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        result = lib::errors::New("read terminal input: end of input");
        break;
      }
      for (const Key& k : decoder.Feed(std::string_view(buf, static_cast<size_t>(n)))) {
        if (!(go_on = Process(k))) break;
      }
    }
    if (go_on && (fds[0].revents & POLLIN)) {
      for (const Msg& m : queue_->Take()) {
        if (!(go_on = Process(m))) break;
      }
    }
  }
  running_ = false;
  {
    std::lock_guard<std::mutex> lock(suspend_mu_);
    suspend_cv_.notify_all();
  }
  LeaveTerminal();
  cleanup();
  return result;
}

Error Program::Release() {
  if (std::this_thread::get_id() == loop_thread_) {
    LeaveTerminal();
    std::lock_guard<std::mutex> lock(suspend_mu_);
    suspended_ = true;
    return Error();
  }
  std::unique_lock<std::mutex> lock(suspend_mu_);
  if (!running_) return lib::errors::New("program is not running");
  suspend_requested_ = true;
  queue_->Wake();
  suspend_cv_.wait(lock, [this] { return suspended_ || !running_; });
  if (!running_) return lib::errors::New("program is not running");
  LeaveTerminal();
  return Error();
}

void Program::Restore() {
  (void)EnterTerminal();
  std::lock_guard<std::mutex> lock(suspend_mu_);
  suspend_requested_ = false;
  suspended_ = false;
  redraw_ = true;
  queue_->Wake();
}

}  // namespace tq::autoprompt::term
