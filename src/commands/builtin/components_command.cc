#include "commands/builtin/components_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "cli/args.h"
#include "commands/builtin/shell_init.h"
#include "components/install.h"
#include "components/process.h"
#include "components/progress.h"
#include "components/update_check.h"
#include "framework/clierrors.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"
#include "lib/gofmt/sprintf.h"

namespace tq::commands::builtin {
namespace {

using lib::errors::Error;

constexpr char kInstallInstructions[] = "https://rozuz.tarvon.example/docs/cli/quickstart#install";

framework::CommandPtr NewNode(std::string use, std::string short_help) {
  auto node = std::make_shared<framework::Command>();
  node->use = std::move(use);
  node->short_help = std::move(short_help);
  node->no_init_service = true;
  return node;
}

lib::errors::Result<std::string> ExecPathOf(const ComponentsParams& params) {
  return params.exec_path ? params.exec_path() : components::ExecPath();
}

Error NoUpdateErr(const std::string& bin_name) {
  std::string text = lib::gofmt::Sprintf(
      "But %s seems to be installed as a standalone binary, thus self-update is not available.",
      bin_name);
  if (bin_name != "tqp") {
    text += lib::gofmt::Sprintf("\nPlease reinstall %s following the instructions on the page ",
                                bin_name) +
            kInstallInstructions;
  }
  return lib::errors::NewClientError({text});
}

// Writes `data` to a ".completion-*" file beside `path` and renames it over `path`.
Error ReplaceFile(const std::string& path, const std::string& data) {
  std::string tmpl = lib::fs::Join({lib::fs::Dir(path), ".completion-XXXXXX"});
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    return lib::errors::Errorf("create temporary completion: %w",
                               lib::errors::NewPathError("open", tmpl, errno));
  }
  Error err;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = lib::errors::Errorf("write temporary completion: %w",
                                lib::errors::NewPathError("write", tmpl, errno));
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!err && ::fchmod(fd, 0644) != 0) {
    err = lib::errors::Errorf("set completion permissions: %w",
                              lib::errors::NewPathError("chmod", tmpl, errno));
  }
  if (::close(fd) != 0 && !err) {
    err = lib::errors::Errorf("close temporary completion: %w",
                              lib::errors::NewPathError("close", tmpl, errno));
  }
  if (!err && ::rename(tmpl.c_str(), path.c_str()) != 0) {
    err = lib::errors::Errorf("replace completion: %w",
                              lib::errors::NewLinkError("rename", tmpl, path, errno));
  }
  if (err) ::unlink(tmpl.c_str());
  return err;
}

Error WriteInPlace(const std::string& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return lib::errors::NewPathError("open", path, errno);
  Error err;
  if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
    err = lib::errors::NewPathError("write", path, errno);
  }
  if (::close(fd) != 0 && !err) err = lib::errors::NewPathError("close", path, errno);
  return err;
}

// True unless a stat says plainly that the file does not exist.
bool Present(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

Error PostUpdateWithCompletion(cli::Command& root, const std::string& install_dir,
                               const std::string& bin_name, const Generator& generate) {
  for (const char* shell : {"bash", "zsh"}) {
    const std::string file =
        lib::fs::Join({install_dir, std::string("completion.") + shell + ".inc"});
    if (!Present(file)) continue;
    std::ostringstream script;
    Error err = generate.Write(root, script, shell, bin_name);
    if (err) {
      err = lib::errors::Errorf("generate completion: %w", err);
    } else {
      err = ReplaceFile(file, script.str());
    }
    if (err) {
      return framework::WithMessagef(
          lib::errors::Errorf("refreshing %s completion: %w", shell, err),
          "unable to update completion");
    }
  }
  for (const char* shell : {"bash", "zsh"}) {
    const std::string file =
        lib::fs::Join({install_dir, std::string("shell-init.") + shell + ".inc"});
    if (!Present(file)) continue;
    auto text = Render(shell, bin_name);
    Error err = text.ok() ? WriteInPlace(file, *text) : text.error();
    if (err) {
      return framework::WithMessagef(
          lib::errors::Errorf("refreshing %s shell integration: %w", shell, err),
          "unable to update auto-prompt shell integration");
    }
  }
  return {};
}

lib::errors::Result<framework::FlagsLoad> Update::BindFlags(cli::FlagSet& flags,
                                                            framework::Dependencies*) {
  flags.StringVarP(&version, "version", "v", "", "Version to install");
  return framework::FlagsLoad();
}

Error Update::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) { return {}; }

lib::errors::Result<framework::Value> Update::Run(const framework::Context& ctx,
                                                  framework::Dependencies* deps,
                                                  const std::vector<std::string>& args) {
  auto exec = ExecPathOf(params_);
  lib::fs::RealFileSystem real_fs;
  if (!exec.ok() || !components::Possible(real_fs, *exec)) return NoUpdateErr(params_.bin_name);

  std::string target = version;
  if (target.empty() && !args.empty()) target = args.front();

  components::CheckParams check;
  check.logger = deps->Logger();
  check.fs = &deps->Filesystem();
  check.cache_path = lib::fs::Join({deps->ConfigDir(), components::kCacheFile});
  check.bin_name = params_.bin_name;
  check.update_source = params_.update_source ? params_.update_source(deps) : "";
  check.target_version = target;
  check.current = params_.info.version;
  check.now = params_.now ? params_.now
                          : [] { return lib::clock::WallTime(std::chrono::system_clock::now()); };
  check.force = true;
  check.os = params_.os;
  check.arch = params_.arch;
  auto result = components::PerformCheck(ctx, check);
  if (!result.ok()) return lib::errors::Errorf("check for updates: %w", result.error());

  std::ostream& err = deps->Stderr();
  if (!result->need_update) {
    err << "Current version is the latest, no need to update.\n";
    err.flush();
    return framework::Value();
  }
  auto path = ExecPathOf(params_);
  if (!path.ok()) return lib::errors::Errorf("get executable path: %w", path.error());

  components::UpdateParams update;
  update.exec_path = *path;
  update.fs = params_.install_fs != nullptr ? params_.install_fs : &real_fs;
  update.logger = deps->Logger();
  const bool progress = params_.progress ? params_.progress() : components::StderrIsTerminal();
  update.fetch = components::DownloadFetcher(ctx, result->artifact, err, progress);
  if (Error e = components::PerformUpdate(ctx, update)) {
    return lib::errors::Errorf("update components: %w", e);
  }

  std::vector<std::string> post_args = {"components", "post-update"};
  if (params_.bin_name == "tqp") {
    post_args.push_back("--syntax=2");
    post_args.push_back("--no-cli-auto-prompt");
  }
  auto run = components::RunProgram(*path, post_args, false, &err);
  if (!run.ok()) return lib::errors::Errorf("run post-update command: %w", run.error());
  if (run->exit_code != 0) {
    return lib::errors::Errorf("run post-update command: %w", lib::errors::New(run->output_status));
  }
  err << "Update is complete!\n";
  err << "Please reload your shell for changes to take place.\n";
  err.flush();
  return framework::Value();
}

lib::errors::Result<framework::FlagsLoad> PostUpdate::BindFlags(cli::FlagSet&,
                                                                framework::Dependencies*) {
  return framework::FlagsLoad();
}

Error PostUpdate::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) { return {}; }

lib::errors::Result<framework::Value> PostUpdate::Run(const framework::Context& ctx,
                                                      framework::Dependencies*,
                                                      const std::vector<std::string>&) {
  std::shared_ptr<cli::Command> root = root_->ParserCommand(ctx);
  auto exec = ExecPathOf(params_);
  Error err = exec.ok() ? PostUpdateWithCompletion(*root, components::InstallDir(*exec),
                                                   params_.bin_name, generate_)
                        : exec.error();
  if (err) return lib::errors::Errorf("post update: %w", err);
  return framework::Value();
}

lib::errors::Result<framework::FlagsLoad> RestoreUpdate::BindFlags(cli::FlagSet&,
                                                                   framework::Dependencies*) {
  return framework::FlagsLoad();
}

Error RestoreUpdate::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) { return {}; }

lib::errors::Result<framework::Value> RestoreUpdate::Run(const framework::Context&,
                                                         framework::Dependencies* deps,
                                                         const std::vector<std::string>&) {
  std::ostream& out = deps->Stderr();
  out << "Restoring backup...\n";
  out.flush();
  auto exec = ExecPathOf(params_);
  lib::fs::RealFileSystem real_fs;
  lib::fs::FileSystem& fs = params_.install_fs != nullptr ? *params_.install_fs : real_fs;
  Error err = exec.ok() ? components::Restore(fs, *exec) : exec.error();
  if (err) return lib::errors::Errorf("restore components: %w", err);
  out << "Restoration done!\n";
  out.flush();
  return framework::Value();
}

framework::CommandPtr ComponentsCMD(framework::Command* root, const ComponentsParams& params) {
  auto group = std::make_shared<framework::Command>();
  group->use = "components";
  group->short_help = "Manage installed components";

  auto update =
      NewNode("update", "Ensure that the latest version of all installed components is installed");
  update->args = cli::MaximumNArgs(1);
  update->bind_runner = std::make_shared<Update>(params);

  auto post_update =
      NewNode("post-update", "Make all necessary post-update steps, i.e. update bundled binaries");
  post_update->hidden = true;
  post_update->args = cli::NoArgs;
  post_update->bind_runner = std::make_shared<PostUpdate>(root, params);

  auto restore = NewNode("restore", "Restore the installation to its previous state");
  restore->args = cli::NoArgs;
  restore->bind_runner = std::make_shared<RestoreUpdate>(params);

  group->sub_commands = {update, post_update, restore};
  return group;
}

}  // namespace tq::commands::builtin
