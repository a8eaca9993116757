#include "commands/builtin/docker_config.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "commands/builtin/raw_json.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/atomic_write.h"
#include "lib/fs/path.h"
#include "lib/gofmt/strconv.h"

extern char** environ;

namespace tq::commands::builtin {
namespace {

using lib::errors::Error;
using lib::errors::Result;

constexpr lib::fs::FileMode kNewConfigMode = 0600;  // may hold registry passwords

// A version answer is one short line; more than this is not one.
constexpr int64_t kMaxCapturedOutput = int64_t{1} << 20;

// The standard output of `argv` (searched on PATH); empty when it cannot start.
Result<std::string> CaptureOutput(std::vector<std::string> argv) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return std::string();
  }
  Result<std::string> out =
      lib::fs::ReadFd(fds[0], "output of " + argv[0], kMaxCapturedOutput);
  // Closed before the wait: a child still writing gets a broken pipe and ends.
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A failed read counts as no answer; only an endless one is an error.
  if (!out.ok() && !lib::errors::Is(out.error(), lib::fs::ErrFileTooLarge())) return std::string();
  return out;
}

std::string_view Trim(std::string_view s, std::string_view cut) {
  const size_t begin = s.find_first_not_of(cut);
  if (begin == std::string_view::npos) return {};
  const size_t end = s.find_last_not_of(cut);
  return s.substr(begin, end - begin + 1);
}

Error Malformed(const std::string& path, const Error& err) {
  return lib::errors::Errorf("config is malformed %s - %w", path, err);
}

// credHelpers: an object of strings (null members read as empty text).
Error DecodeCredHelpers(const rawjson::Value& value, CredHelpers* out) {
  if (value.kind == rawjson::Value::Kind::kNull) return {};
  if (value.kind != rawjson::Value::Kind::kObject) {
    return rawjson::TypeError(value.kind, "map[string]string");
  }
  Error first;
  for (const auto& [key, member] : value.members) {
    if (member.kind == rawjson::Value::Kind::kString) {
      (*out)[rawjson::Unquote(key)] = rawjson::Unquote(member.text);
    } else if (member.kind == rawjson::Value::Kind::kNull) {
      (*out)[rawjson::Unquote(key)] = "";
    } else if (!first) {
      first = rawjson::TypeError(member.kind, "string");
    }
  }
  return first;
}

// auths: an object of objects whose "auth" member, when present, is a string.
Error CheckAuths(const rawjson::Value& value) {
  using Kind = rawjson::Value::Kind;
  if (value.kind == Kind::kNull) return {};
  if (value.kind != Kind::kObject) {
    return rawjson::TypeError(value.kind, "map[string]map[string]json.RawMessage");
  }
  for (const auto& [key, entry] : value.members) {
    if (entry.kind == Kind::kNull) continue;
    if (entry.kind != Kind::kObject) {
      return rawjson::TypeError(entry.kind, "map[string]json.RawMessage");
    }
    for (const auto& [name, member] : entry.members) {
      if (rawjson::Unquote(name) != "auth") continue;
      if (member.kind != Kind::kString && member.kind != Kind::kNull) {
        return rawjson::TypeError(member.kind, "string");
      }
    }
  }
  return {};
}

}  // namespace

void BindCredHelperFlags(cli::FlagSet& flags, CredHelperOptions* options) {
  flags.StringArrayVarP(&options->hostnames, "hostname", "", {},
                        "Non-default registry hostname that should use Docker credential helper");
  flags.BoolVarP(&options->disable, "disable", "", false, "Disable credential helper");
  flags.StringVarP(&options->docker_config_dir, "docker-config-dir", "", "",
                   "Directory that contains docker's config.json");
  flags.BoolVarP(&options->skip_docker_version_check, "skip-version-check", "", false,
                 "Skip check that installed docker supports credential helpers");
}

Result<bool> DockerVersionOutputSupported(std::string_view version_output) {
  const std::string_view version = Trim(version_output, " \n'");
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() < 2) {
    return lib::errors::Errorf("expected version format '<major>.<minor>.<patch>', found: %s",
                               version);
  }
  const lib::gofmt::Parsed<int64_t> major = lib::gofmt::Atoi(parts[0]);
  if (!major.ok()) return lib::errors::New(*major.error);
  const lib::gofmt::Parsed<int64_t> minor = lib::gofmt::Atoi(parts[1]);
  if (!minor.ok()) return lib::errors::New(*minor.error);
  return major.value >= 17 || (major.value == 1 && minor.value >= 13);
}

Result<bool> DockerVersionSupported() {
  Result<std::string> out =
      CaptureOutput({"docker", "version", "--format", "'{{.Client.Version}}'"});
  if (!out.ok()) return out.error();
  return DockerVersionOutputSupported(*out);
}

Result<std::string> DockerConfigPath(const std::string& dir,
                                     const std::function<std::string(std::string_view)>& getenv) {
  std::string folder = dir;
  if (folder.empty()) folder = getenv("DOCKER_CONFIG");
  if (folder.empty()) {
    const std::string home = getenv("HOME");
    if (home.empty()) return lib::errors::New("$HOME is not defined");
    folder = lib::fs::Join({home, ".docker"});
  }
  return lib::fs::Join({folder, "config.json"});
}

LoadedDockerConfig LoadDockerConfig(lib::fs::FileSystem& fs, const std::string& path) {
  LoadedDockerConfig loaded;
  Result<std::string> text = fs.ReadFile(path);
  if (!text.ok()) {
    loaded.error = text.error();
    return loaded;
  }
  Result<rawjson::Value> doc = rawjson::Parse(*text);
  if (!doc.ok()) {
    loaded.error = Malformed(path, doc.error());
    return loaded;
  }
  using Kind = rawjson::Value::Kind;
  if (doc->kind == Kind::kNull) return loaded;
  if (doc->kind != Kind::kObject) {
    loaded.error = rawjson::TypeError(doc->kind, "map[string]json.RawMessage");
    return loaded;
  }
  // A key given twice keeps its last value.
  std::map<std::string, const rawjson::Value*> values;
  for (const auto& [key, value] : doc->members) {
    const std::string name = rawjson::Unquote(key);
    loaded.raw[name] = text->substr(value.begin, value.end - value.begin);
    values[name] = &value;
  }
  if (auto it = values.find("credHelpers"); it != values.end()) {
    if (Error err = DecodeCredHelpers(*it->second, &loaded.cred_helpers)) {
      loaded.error = err;
      return loaded;
    }
  }
  if (auto it = values.find("auths"); it != values.end()) {
    loaded.error = CheckAuths(*it->second);
  }
  return loaded;
}

Result<std::string> EncodeDockerConfig(const CredHelpers& cred_helpers, RawConfig raw) {
  if (cred_helpers.empty()) {
    raw.erase("credHelpers");
  } else {
    std::string helpers = "{";
    for (const auto& [host, helper] : cred_helpers) {
      if (helpers.size() > 1) helpers += ",";
      helpers += rawjson::Quote(host) + ":" + rawjson::Quote(helper);
    }
    raw["credHelpers"] = helpers + "}";
  }
  if (raw.empty()) return std::string("{}");
  std::string out = "{";
  bool first = true;
  for (const auto& [key, text] : raw) {
    Result<rawjson::Value> value = rawjson::Parse(text);
    if (!value.ok()) {
      return lib::errors::Errorf("json: error calling MarshalJSON for type json.RawMessage: %w",
                                 value.error());
    }
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += rawjson::Quote(key) + ": ";
    rawjson::AppendIndented(*value, 1, &out);
  }
  return out + "\n}";
}

Error SaveDockerConfig(lib::fs::FileSystem& fs, const std::string& path,
                       const CredHelpers& cred_helpers, RawConfig raw) {
  Result<std::string> text = EncodeDockerConfig(cred_helpers, std::move(raw));
  if (!text.ok()) return text.error();
  if (Error err = fs.MkdirAll(lib::fs::Dir(path), 0755)) return err;
  lib::fs::FileMode mode = kNewConfigMode;
  Result<lib::fs::FileInfo> info = fs.Stat(path);
  if (info.ok()) {
    if (!info->IsRegular()) return lib::errors::Errorf("%s is not file", path);
    mode = info->mode & lib::fs::kModePerm;
  } else if (!lib::errors::Is(info.error(), lib::errors::ErrNotExist())) {
    return info.error();
  }
  // A new file in the same folder moved over the old one: a failure leaves the old content
  // and no temporary file behind.
  return lib::fs::WriteFileAtomic(fs, path, *text, mode);
}

}  // namespace tq::commands::builtin
