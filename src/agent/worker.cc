#include "agent/worker.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "agent/capture.h"
#include "agent/documents.h"
#include "agent/errors.h"
#include "lib/errors/os_errors.h"
#include "sdk/context.h"

extern char** environ;

namespace tq::agent {
namespace {

using lib::errors::Error;
using lib::errors::Errorf;
using Clock = std::chrono::steady_clock;

constexpr auto kWaitDelay = std::chrono::seconds(1);

// "exit status N" or "signal: killed" of a worker that ended badly.
class ExitError final : public lib::errors::Node {
 public:
  ExitError(std::string text, int code) : Node(std::move(text)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

const Error& ErrWaitDelay() {
  static const Error err = lib::errors::New("exec: WaitDelay expired before I/O complete");
  return err;
}

Error ExitErrorOf(int status) {
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    return lib::errors::Make<ExitError>("exit status " + std::to_string(code), code);
  }
  if (WIFSIGNALED(status)) {
    // "signal: killed", "signal: aborted (core dumped)": the C library's name, lower-cased.
    std::string name = strsignal(WTERMSIG(status));
    if (!name.empty())
      name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (WCOREDUMP(status)) name += " (core dumped)";
    return lib::errors::Make<ExitError>("signal: " + name, -1);
  }
  return lib::errors::Make<ExitError>("exit status unknown", -1);
}

// Removes the folder and its files on every way out.
class FolderGuard {
 public:
  explicit FolderGuard(std::string dir) : dir_(std::move(dir)) {}
  ~FolderGuard() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

std::string TempDir() {
  const char* t = ::getenv("TMPDIR");
  return t != nullptr && *t != '\0' ? t : "/tmp";
}

// The parent process id of `pid` and whether it still runs (not a zombie).
bool ReadStat(pid_t pid, pid_t* ppid, bool* zombie) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  size_t close = line.rfind(')');
  if (close == std::string::npos || close + 4 > line.size()) return false;
  std::istringstream rest(line.substr(close + 2));
  char state = 0;
  long parent = 0;
  rest >> state >> parent;
  *ppid = static_cast<pid_t>(parent);
  *zombie = state == 'Z' || state == 'X';
  return true;
}

// Every live process below `root`, found through the parent links of /proc.
std::vector<pid_t> Descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  std::set<pid_t> live;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      char* end = nullptr;
      long pid = std::strtol(e->d_name, &end, 10);
      if (end == e->d_name || *end != '\0') continue;
      pid_t ppid;
      bool zombie;
      if (!ReadStat(static_cast<pid_t>(pid), &ppid, &zombie)) continue;
      children.emplace(ppid, static_cast<pid_t>(pid));
      if (!zombie) live.insert(static_cast<pid_t>(pid));
    }
    closedir(proc);
  }
  std::vector<pid_t> out;
  std::vector<pid_t> queue = {root};
  std::set<pid_t> seen = {root};
  while (!queue.empty()) {
    pid_t p = queue.back();
    queue.pop_back();
    auto [from, to] = children.equal_range(p);
    for (auto it = from; it != to; ++it) {
      if (!seen.insert(it->second).second) continue;
      queue.push_back(it->second);
      if (live.contains(it->second)) out.push_back(it->second);
    }
  }
  return out;
}

// Ends every process below this one (the worker's descendants, adopted by
// this process as their subreaper once their parents die) and reaps them.
void EndDescendants() {
  const pid_t self = getpid();
  for (int round = 0; round < 100; ++round) {
    std::vector<pid_t> pids = Descendants(self);
    for (pid_t p : pids) kill(p, SIGKILL);
    // Reap the adopted ones; the others are reaped by their parents or
    // adopted in a later round.
    while (true) {
      pid_t got = waitpid(-1, nullptr, WNOHANG);
      if (got <= 0) break;
    }
    if (pids.empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Broken pipes are write errors while it lives: a worker that ends without reading its input,
// or a caller that stops reading the reply, must not end this process before the worker
// folder is removed.
class IgnorePipeSignal {
 public:
  IgnorePipeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnorePipeSignal() { sigaction(SIGPIPE, &old_, nullptr); }
  IgnorePipeSignal(const IgnorePipeSignal&) = delete;
  IgnorePipeSignal& operator=(const IgnorePipeSignal&) = delete;

 private:
  struct sigaction old_ {};
};

struct Prepared {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string stdin_text;
  Deadline deadline;
  Capture* out = nullptr;
  Capture* err = nullptr;
};

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Starts the worker and waits for it; the run's error (none for a clean end).
Error RunWorkerCommand(const Prepared& p) {
  const bool grouped = p.deadline.has_value();
  if (grouped && prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    return Errorf("create worker group: %w", lib::errors::NewErrnoError(errno));
  }
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0)
    return Errorf("run worker: %w", lib::errors::NewErrnoError(errno));
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    close(in_pipe[0]);
    close(in_pipe[1]);
    return Errorf("run worker: %w", lib::errors::NewErrnoError(e));
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    return Errorf("run worker: %w", lib::errors::NewErrnoError(e));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (grouped) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, flags);

  std::vector<char*> argv, envp;
  for (const auto& a : p.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : p.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    for (int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) close(fd);
    return Errorf("run worker: %w", lib::errors::NewErrnoError(rc));
  }

  int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
  SetNonBlocking(in_fd);
  size_t written = 0;
  if (p.stdin_text.empty()) {
    close(in_fd);
    in_fd = -1;
  }

  bool exited = false, stopped = false, stop_ok = false, delay_expired = false;
  int status = 0;
  std::optional<Clock::time_point> drain_until;
  char buf[65536];
  while (out_fd >= 0 || err_fd >= 0 || !exited) {
    if (!exited) {
      pid_t got = waitpid(pid, &status, WNOHANG);
      if (got == pid) {
        exited = true;
        drain_until = Clock::now() + kWaitDelay;
      }
    }
    Clock::time_point now = Clock::now();
    if (!exited && !stopped && p.deadline && now >= *p.deadline) {
      // The stop action: the worker's group, then whatever left it.
      stopped = true;
      stop_ok = kill(-pid, SIGKILL) == 0 || kill(pid, SIGKILL) == 0;
      for (pid_t d : Descendants(pid)) kill(d, SIGKILL);
      continue;
    }
    if (exited && (out_fd < 0 && err_fd < 0)) break;
    if (exited && now >= *drain_until) {
      delay_expired = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_fd >= 0) {
      out_i = n;
      fds[n++] = {out_fd, POLLIN, 0};
    }
    if (err_fd >= 0) {
      err_i = n;
      fds[n++] = {err_fd, POLLIN, 0};
    }
    if (in_fd >= 0) {
      in_i = n;
      fds[n++] = {in_fd, POLLOUT, 0};
    }
    // Short waits: the worker's end is noticed by waitpid, not by a descriptor.
    int timeout_ms = 20;
    if (n == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
      continue;
    }
    if (poll(fds, static_cast<nfds_t>(n), timeout_ms) < 0 && errno != EINTR) break;
    auto drain = [&](int index, int& fd, Capture* capture) {
      if (index < 0 || (fds[index].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
      ssize_t got = read(fd, buf, sizeof(buf));
      if (got > 0) {
        capture->Write(std::string_view(buf, static_cast<size_t>(got)));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
      }
    };
    drain(out_i, out_fd, p.out);
    drain(err_i, err_fd, p.err);
    if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      ssize_t put = write(in_fd, p.stdin_text.data() + written, p.stdin_text.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 && errno != EAGAIN && errno != EINTR) written = p.stdin_text.size();
      if (written >= p.stdin_text.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  for (int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) close(fd);
  }
  if (!exited) {
    waitpid(pid, &status, 0);
    exited = true;
  }
  if (stopped) EndDescendants();
  if (grouped) prctl(PR_SET_CHILD_SUBREAPER, 0);

  const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (stopped && stop_ok) {
    if (!clean) return Errorf("worker interrupted: %w", sdk::Context::DeadlineExceeded());
    return {};
  }
  if (!clean) return Errorf("run worker: %w", ExitErrorOf(status));
  if (delay_expired) return Errorf("run worker: %w", ErrWaitDelay());
  return {};
}

Error WorkerExitError(const Error& run_err, const Capture& err_capture) {
  ProtocolErrorData data;
  data.code = "COMMAND_EXITED";
  data.message = "command process ended before returning a result: " + run_err.Text();
  data.stderr_stream = err_capture.Stream();
  if (auto exit = lib::errors::As<ExitError>(run_err)) data.exit_code = exit->code();
  return NewProtocolError(std::move(data));
}

int WriteResponse(std::ostream& out, const WorkerResponse& r) {
  Reply reply;
  reply.version = r.version;
  reply.ok = r.ok;
  reply.data = r.data;
  if (r.meta && !r.meta->Empty()) reply.meta = r.meta;
  reply.error = r.error;
  return WriteReply(out, reply) ? 0 : 1;
}

int WorkerResult(std::ostream& out, const std::string& dir, const std::vector<std::string>& command,
                 const Error& run_err, const Capture& out_capture, const Capture& err_capture) {
  auto read = ReadWorkerResponse(dir);
  if (!read.ok()) return WriteFailure(out, read.error(), {});
  WorkerResponse response = std::move(read).value();
  if (!response.ok && response.error) {
    if (auto s = err_capture.Stream()) response.error->stderr_stream = s;
    WriteResponse(out, response);
    return 1;
  }
  if (run_err) {
    const bool complete =
        response.version == 1 && response.ok && !response.error && response.data.has_value();
    if (lib::errors::Unwrap(run_err) == ErrWaitDelay() && complete) {
      if (!response.meta) response.meta = Metadata();
      response.meta->streams_incomplete = true;
    } else {
      return WriteFailure(out, WorkerExitError(run_err, err_capture), command);
    }
  }
  std::optional<StreamOutput> so = out_capture.Stream();
  std::optional<StreamOutput> se = err_capture.Stream();
  if (so || se) {
    if (!response.meta) response.meta = Metadata();
    if (so) {
      if (response.data && TrimJsonSpace(*response.data) == "null") {
        response.data =
            so->encoding == "utf-8" && !so->truncated ? QuoteJson(so->content) : StreamJson(*so);
      } else {
        response.meta->stdout_stream = so;
      }
    }
    if (se) response.meta->stderr_stream = se;
  }
  return WriteResponse(out, response);
}

// A stream buffer that writes to a file descriptor.
class FdBuf final : public std::streambuf {
 public:
  explicit FdBuf(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return WriteAll(&ch, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return WriteAll(s, static_cast<size_t>(n)) ? n : 0;
  }

 private:
  bool WriteAll(const char* s, size_t n) {
    while (n > 0) {
      ssize_t put = write(fd_, s, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      s += put;
      n -= static_cast<size_t>(put);
    }
    return true;
  }
  int fd_;
};

Error ReadAllFd(int fd, std::string* out) {
  char buf[65536];
  while (true) {
    ssize_t got = read(fd, buf, sizeof(buf));
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return lib::errors::NewErrnoError(errno);
    }
    out->append(buf, static_cast<size_t>(got));
  }
}

}  // namespace

lib::errors::Result<WorkerResponse> ReadWorkerResponse(const std::string& dir) {
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) {
    return Errorf("open command directory: %w", lib::errors::NewPathError("open", dir, errno));
  }
  std::string content;
  int fd = openat(dir_fd, "response.json", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  Error err;
  if (fd < 0) {
    if (errno != ENOENT) err = lib::errors::NewPathError("open", "response.json", errno);
  } else {
    err = ReadAllFd(fd, &content);
    close(fd);
  }
  close(dir_fd);
  if (err) return Errorf("read command response: %w", err);
  WorkerResponse r;
  if (TrimJsonSpace(content).empty()) {
    r.data = "null";
    return r;
  }
  JsonParse doc = ParseJson(content);
  if (!doc.value || !doc.value->is_object()) {
    return Errorf("invalid command response: %w",
                  lib::errors::New(doc.value ? "not an object" : doc.error.message));
  }
  const JsonValue& v = *doc.value;
  if (const JsonValue* version = v.FindFold("version");
      version != nullptr && version->kind == JsonValue::Kind::kNumber) {
    r.version = std::strtoll(version->raw.c_str(), nullptr, 10);
  } else {
    r.version = 0;
  }
  const JsonValue* ok = v.FindFold("ok");
  r.ok = ok != nullptr && ok->kind == JsonValue::Kind::kBool && ok->boolean;
  if (const JsonValue* data = v.FindFold("data")) r.data = data->raw;
  if (const JsonValue* meta = v.FindFold("meta"); meta != nullptr && meta->is_object()) {
    r.meta = ReadMetadata(*meta);
  }
  if (const JsonValue* error = v.FindFold("error"); error != nullptr && error->is_object()) {
    r.error = ReadError(*error);
  }
  return r;
}

int RunWorker(const Deadline& deadline, std::ostream& out, const std::string& request_bytes,
              const std::vector<std::string>& command, const std::optional<std::string>& input) {
  const IgnorePipeSignal ignore_pipe_signal;
  std::string pattern = TempDir() + "/tq-agent-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return WriteFailure(out,
                        Errorf("create command directory: %w",
                               lib::errors::NewPathError("mkdtemp", pattern, errno)),
                        {});
  }
  FolderGuard folder(pattern);
  const std::string request_path = folder.dir() + "/request.json";
  {
    int fd =
        open(request_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      return WriteFailure(out,
                          Errorf("write command request: %w",
                                 lib::errors::NewPathError("open", request_path, errno)),
                          {});
    }
    FdBuf buf(fd);
    std::ostream file(&buf);
    file << request_bytes;
    file.flush();
    bool good = static_cast<bool>(file);
    close(fd);
    if (!good) {
      return WriteFailure(out, Errorf("write command request: %w", lib::errors::New("short write")),
                          {});
    }
  }
  char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (len <= 0) {
    return WriteFailure(out, Errorf("find executable: %w", lib::errors::NewErrnoError(errno)), {});
  }

  Capture out_capture(kStdoutLimit);
  Capture err_capture(kStderrLimit);
  Prepared p;
  p.args = {std::string(exe, static_cast<size_t>(len)), "--agent", kInternalRunFlag, folder.dir()};
  // An inherited value of the folder variable (an agent run inside an agent run) gives way to
  // this worker's folder: the C library would read the first of two entries.
  const std::string folder_entry = std::string(kWorkerDirVariable) + "=";
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with(folder_entry)) p.env.emplace_back(*e);
  }
  p.env.push_back(folder_entry + folder.dir());
  if (input) {
    JsonParse doc = ParseJson(*input);
    if (doc.value && doc.value->is_object()) {
      if (const JsonValue* in = doc.value->FindFold("stdin"); in != nullptr && in->is_string()) {
        p.stdin_text = in->text;
      }
    }
  }
  p.deadline = deadline;
  p.out = &out_capture;
  p.err = &err_capture;

  Error run_err = RunWorkerCommand(p);
  if (run_err && lib::errors::Is(run_err, sdk::Context::DeadlineExceeded())) {
    return WriteFailure(out, sdk::Context::DeadlineExceeded(), command);
  }
  return WorkerResult(out, folder.dir(), command, run_err, out_capture, err_capture);
}

bool IsWorker(const Env& env) {
  const auto& a = env.args;
  if (a.size() != 3 && a.size() != 4) return false;
  if (a[1] != kInternalRunFlag || a[2].empty()) return false;
  return a[2] == env.Getenv(kWorkerDirVariable);
}

int ServeWorker(const Env& env, const Runner& runner) {
  const std::string& dir = env.args[2];
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return 1;
  int request_fd = openat(dir_fd, "request.json", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (request_fd < 0) {
    close(dir_fd);
    return 1;
  }
  int response_fd =
      openat(dir_fd, "response.json", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (response_fd < 0) {
    close(request_fd);
    close(dir_fd);
    return 1;
  }
  std::string request;
  Error read_err = ReadAllFd(request_fd, &request);
  close(request_fd);
  close(dir_fd);
  FdBuf reply_buf(response_fd);
  WorkerReply reply(&reply_buf);
  if (read_err) {
    int code = WriteFailure(reply, read_err, {});
    close(response_fd);
    return code;
  }
  std::istringstream in(request);
  Env copy = env;
  copy.args = {"--agent"};
  copy.in = &in;
  copy.out = &reply;
  int code = runner(copy);
  reply.flush();
  close(response_fd);
  return code;
}

}  // namespace tq::agent
