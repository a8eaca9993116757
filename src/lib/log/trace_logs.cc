#include "lib/log/trace_logs.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>

#include "lib/errors/os_errors.h"
#include "lib/errors/panic.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"
#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/time_format.h"
#include "lib/log/build_logger.h"
#include "lib/log/grpc_log.h"

namespace tq::lib::log {
namespace {

constexpr std::string_view kStampLayout = "2006-01-02T15-04-05.000";
constexpr std::string_view kDefaultLineTimeLayout = "15:04:05.000000";
constexpr size_t kNameLimit = 252;
constexpr size_t kNameKeep = 185;
constexpr fs::FileMode kDirMode = 0700;
constexpr fs::FileMode kFileMode = 0600;

clock::Clock& ClockOf(const LoggerParams& params) {
  static auto* real = new clock::RealClock();
  return params.clock != nullptr ? *params.clock : *real;
}

fs::FileSystem& FsOf(const LoggerParams& params) {
  static auto* real = new fs::RealFileSystem();
  return params.fs != nullptr ? *params.fs : *real;
}

std::string Stamp(gofmt::WallTime t) { return gofmt::FormatTime(gofmt::InLocal(t), kStampLayout); }

std::string Sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

// Names of 252 bytes or more keep 185 bytes and the digest of the rest, so
// that the whole name with ".txt" stays within 255 bytes.
std::string LimitFileLength(std::string name) {
  if (name.size() < kNameLimit) return name;
  return name.substr(0, kNameKeep) + "--" + Sha256Hex(std::string_view(name).substr(kNameKeep));
}

std::string TempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

void Warn(const LoggerParams& params, const std::string& text) {
  if (params.stderr_stream == nullptr) return;
  *params.stderr_stream << text;
  params.stderr_stream->flush();
}

errors::Result<std::vector<std::string>> BaseNamesSorted(const LoggerParams& params,
                                                         const std::string& dir) {
  errors::Result<std::vector<fs::DirEntry>> entries = FsOf(params).ReadDir(dir);
  if (!entries.ok()) {
    if (errors::Is(entries.error(), errors::ErrNotExist())) return std::vector<std::string>{};
    return errors::Errorf("failed to read log file directory: %s", entries.error());
  }
  std::vector<std::string> names;
  for (const fs::DirEntry& e : *entries) {
    if (!e.IsDir() && IsTraceLogFileName(e.name)) names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

errors::Result<std::shared_ptr<fs::File>> OpenTraceFile(fs::FileSystem& fs, const std::string& path,
                                                        int flags) {
  auto file = fs.OpenFile(path, O_RDWR | O_CREAT | flags, kFileMode);
  if (!file.ok()) return file.error();
  return std::shared_ptr<fs::File>(std::move(*file));
}

// Creates a new trace file in `dir`, never opening one that exists: runs started in the same
// millisecond get the same name, and sharing (or truncating) one file loses and splices their
// lines. `name_of(n)` is the n-th name to try, from 1.
errors::Result<std::shared_ptr<fs::File>> CreateTraceFile(
    fs::FileSystem& fs, const std::string& dir, const std::function<std::string(int)>& name_of) {
  constexpr int kMaxTries = 1000;
  for (int n = 1;; ++n) {
    errors::Result<std::shared_ptr<fs::File>> file =
        OpenTraceFile(fs, fs::Join({dir, name_of(n)}), O_EXCL);
    if (file.ok() || n >= kMaxTries || !errors::Is(file.error(), errors::ErrExist())) {
      return file;
    }
  }
}

// A new folder "<program>_logs<9 digits>" in the system's temporary folder.
errors::Result<std::string> MakeTempLogDir(fs::FileSystem& fs, std::string_view program) {
  const std::string tmp = TempDir();
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> digits(0, 999'999'999);
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string dir =
        fs::Join({tmp, gofmt::Sprintf("%s_logs%09d", std::string(program), digits(random))});
    errors::Error err = fs.Mkdir(dir, kDirMode);
    if (!err) return dir;
    if (!errors::Is(err, errors::ErrExist())) return err;
  }
  return errors::NewPathError("mkdirtemp", tmp + "/" + std::string(program) + "_logs*",
                              errors::ErrExist());
}

}  // namespace

int KeepLogFilesFromEnv(const char* value) {
  constexpr int kDefault = 30;
  if (value == nullptr) return kDefault;
  std::string_view text = value;
  // Go's Atoi: an optional sign and decimal digits, within 64 bits.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return kDefault;
  }
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return kDefault;
  return static_cast<int>(
      std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string TraceLogFileName(gofmt::WallTime now, std::string_view program,
                             const std::vector<std::string>& words, int collision) {
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined += '_';
    joined += words[i];
  }
  std::string name = Stamp(now) + "-" + std::string(program) + "_" + joined;
  // Later runs of the same millisecond: "-2", "-3", ... before the length limit, so that the
  // name stays within 255 bytes and keeps the stamp that rotation sorts and ages by.
  if (collision > 1) name += "-" + std::to_string(collision);
  return LimitFileLength(std::move(name)) + ".txt";
}

bool IsTraceLogFileName(std::string_view name) {
  // "20DD-DD-DDTDD-DD-DD.DDD-", then at least one character of the command, then ".txt"
  // (matched by hand: compiling an expression cost more than the rest of a run's log set-up).
  constexpr std::string_view kShape = "20dd-dd-ddTdd-dd-dd.ddd-";
  constexpr std::string_view kSuffix = ".txt";
  if (name.size() < kShape.size() + 1 + kSuffix.size() || !name.ends_with(kSuffix)) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char c = name[i];
    if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i]) return false;
  }
  const std::string_view command =
      name.substr(kShape.size(), name.size() - kShape.size() - kSuffix.size());
  return command.find('\n') == std::string_view::npos;
}

errors::Error RotateLogs(LoggerParams* params, const std::string& dir) {
  errors::Result<std::vector<std::string>> listed = BaseNamesSorted(*params, dir);
  if (!listed.ok()) return listed.error();
  std::vector<std::string> names = std::move(*listed);

  if (params->keep_log_files < 1) params->keep_log_files = 100;
  // Room is left for the file about to be made.
  const size_t keep = static_cast<size_t>(params->keep_log_files - 1);
  std::vector<std::string> by_count;
  if (names.size() > keep) {
    const auto cut = names.end() - static_cast<std::ptrdiff_t>(keep);
    by_count.assign(names.begin(), cut);
    names.erase(names.begin(), cut);
  }

  if (params->keep_log_days < 1) params->keep_log_days = 30;
  const gofmt::WallTime cutoff =
      ClockOf(*params).Now().Wall() - std::chrono::hours(24) * params->keep_log_days;
  const std::string cutoff_stamp = Stamp(cutoff);
  std::vector<std::string> by_age;
  for (const std::string& name : names) {
    // The age is read from the name alone.
    if (name < cutoff_stamp) by_age.push_back(name);
  }

  errors::Error first;
  for (const auto* list : {&by_count, &by_age}) {
    for (const std::string& name : *list) {
      errors::Error err = FsOf(*params).Remove(fs::Join({dir, name}));
      // Another run may have removed it already.
      if (err && !errors::Is(err, errors::ErrNotExist()) && !first) first = err;
    }
  }
  return first;
}

errors::Result<std::shared_ptr<fs::File>> LogFile(LoggerParams* params, std::string_view program) {
  fs::FileSystem& fs = FsOf(*params);
  std::string dir;
  std::function<std::string(int)> name_of;
  if (!params->trace_path.empty()) {
    dir = fs::Dir(params->trace_path);
    name_of = [name = fs::Base(params->trace_path)](int) { return name; };
  } else {
    dir = !params->log_dir.empty() ? params->log_dir : fs::Join({params->config_dir, "logs"});
    name_of = [now = ClockOf(*params).Now().Wall(), program,
               words = params->args_file_name](int collision) {
      return TraceLogFileName(now, program, words, collision);
    };
    if (errors::Error err = RotateLogs(params, dir)) {
      Warn(*params, gofmt::Sprintf("WARN: unable to rotate logs: %v", err));
    }
  }

  if (!fs.MkdirAll(dir, kDirMode)) {
    // The file the user named is that file, whoever wrote it before; a file of the rotated
    // folder is always a new one.
    errors::Result<std::shared_ptr<fs::File>> file =
        !params->trace_path.empty() ? OpenTraceFile(fs, fs::Join({dir, name_of(1)}), O_TRUNC)
                                    : CreateTraceFile(fs, dir, name_of);
    if (file.ok()) return file;
    Warn(*params, gofmt::Sprintf("WARN: unable to write trace log to file %q: %v",
                                 fs::Join({dir, name_of(1)}), file.error()));
  }

  errors::Result<std::string> temp = MakeTempLogDir(fs, program);
  if (!temp.ok()) return temp.error();
  return CreateTraceFile(fs, *temp, name_of);
}

Logger CreateLogger(const LoggerParams& params, std::shared_ptr<WriteSyncer> target) {
  EncoderConfig config;
  config.message_key = "message";
  config.time_key = "time";
  config.name_key = "name";
  config.stacktrace_key = "args";
  config.time_form =
      LayoutTimeForm(params.trace_log_time_layout.empty() ? std::string(kDefaultLineTimeLayout)
                                                          : params.trace_log_time_layout);
  std::shared_ptr<Encoder> encoder;
  if (params.enable_structured_log_output) {
    encoder = NewJsonEncoder(std::move(config));
  } else {
    config.console_separator = "\t";
    encoder = NewConsoleEncoder(std::move(config));
  }
  errors::Result<Logger> built =
      BuildLogger({WithEncoder(std::move(encoder)), WithLevel(Level::kDebug),
                   WithWriterSink("stderr", std::move(target)), WithClock(&ClockOf(params))});
  if (!built.ok()) {
    // Cannot happen with the options above.
    const Field field = ErrorField(built.error());
    Global().Log(Level::kFatal, "Logger create error", std::span<const Field>(&field, 1));
    errors::Panic(built.error());
  }
  // Failures to write the trace log are not reported anywhere.
  return built->WithErrorOutput(Discard());
}

Logger NewLogger(const LoggerParams& params, std::shared_ptr<WriteSyncer> console,
                 std::shared_ptr<fs::File> file) {
  const void* owner = file.get();
  Logger file_logger = CreateLogger(params, FileWriter(std::move(file)));
  Logger console_logger = CreateLogger(params, std::move(console));
  RedirectGRPCLog(params.debug_grpc ? console_logger : file_logger, owner);
  return params.debug ? console_logger : file_logger;
}

errors::Error CloseLogFile(const std::shared_ptr<fs::File>& file) {
  if (file == nullptr) return {};
  ReleaseGRPCLog(file.get());
  return file->Close();
}

}  // namespace tq::lib::log
