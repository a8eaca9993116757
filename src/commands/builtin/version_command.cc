#include "commands/builtin/version_command.h"

#include "framework/clierrors.h"
#include "lib/yaml/emitter.h"
#include "lib/yaml/node.h"

namespace tq::commands::builtin {

Version::Version(BinaryInfo info, std::string bin_name, std::string os, std::string arch)
    : info_(std::move(info)),
      bin_name_(std::move(bin_name)),
      os_(std::move(os)),
      arch_(std::move(arch)) {}

lib::errors::Result<framework::FlagsLoad> Version::BindFlags(cli::FlagSet& flags,
                                                             framework::Dependencies*) {
  flags.BoolVarP(&semantic, "semantic", "", false, "Print semantic version only");
  return framework::FlagsLoad();
}

lib::errors::Error Version::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) {
  // Only the request-file flag has a completion, and this command has none.
  return {};
}

lib::errors::Result<framework::Value> Version::Run(const framework::Context&,
                                                   framework::Dependencies* deps,
                                                   const std::vector<std::string>&) {
  std::ostream& out = deps->Stdout();
  const std::string version = info_.version.String();
  if (semantic) {
    out << version << "\n";
    out.flush();
    out.clear();  // write errors of these lines are ignored
    return framework::Value();
  }
  const char* product = bin_name_ == "tqp" ? "Tarvon.Rozuz Private CLI" : "Tarvon Rozuz CLI";
  std::string text = std::string(product) + " " + version + " " + os_ + "/" + arch_ + "\n";

  const ExtraBuildInfo& extra = info_.extra;
  if (!extra.git_branch.empty() || !extra.git_revision.empty() || !extra.build_date.empty()) {
    lib::yaml::Node doc = lib::yaml::Node::Mapping();
    if (!extra.git_branch.empty()) {
      doc.Add("Git Branch", lib::yaml::Node::CompatString(extra.git_branch));
    }
    if (!extra.git_revision.empty()) {
      doc.Add("Git Revision", lib::yaml::Node::CompatString(extra.git_revision));
    }
    if (!extra.build_date.empty()) {
      doc.Add("Build Date", lib::yaml::Node::CompatString(extra.build_date));
    }
    auto yaml = lib::yaml::Emit(doc, 4);
    if (!yaml.ok()) {
      return framework::WithMessagef(yaml.error(), "version extra marshal fail");
    }
    text += *yaml;
  }
  out << text;
  out.flush();
  out.clear();
  return framework::Value();
}

std::string BuildOS() {
#if defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(_WIN32)
  return "windows";
#else
  return "unknown";
#endif
}

std::string BuildArch() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#else
  return "unknown";
#endif
}

}  // namespace tq::commands::builtin
