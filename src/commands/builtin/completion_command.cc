#include "commands/builtin/completion_command.h"

#include <sstream>

#include "cli/completion.h"
#include "framework/clierrors.h"

namespace tq::commands::builtin {

Completion::Completion(framework::Command* root, std::string bin_name, Generator generate)
    : root_(root), bin_name_(std::move(bin_name)), generate_(std::move(generate)) {}

lib::errors::Result<framework::FlagsLoad> Completion::BindFlags(cli::FlagSet& flags,
                                                                framework::Dependencies*) {
  flags.BoolVarP(&without_desc, "without-desc", "", false,
                 "Disable display of description of completion results.");
  return framework::FlagsLoad();
}

lib::errors::Error Completion::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) {
  return {};
}

lib::errors::Result<framework::Value> Completion::Run(const framework::Context& ctx,
                                                      framework::Dependencies* deps,
                                                      const std::vector<std::string>& args) {
  std::shared_ptr<cli::Command> root = root_->ParserCommand(ctx);
  const std::string& shell = args.at(0);
  std::ostream& out = deps->Stdout();
  if (shell == "bash" || shell == "zsh") {
    if (lib::errors::Error err = generate_.Write(*root, out, shell, bin_name_)) return err;
    return framework::Value();
  }
  if (shell == "fish") {
    // Whole script first, so that a failing write leaves nothing half-done behind.
    std::ostringstream script;
    cli::GenFishCompletion(*root, script, !without_desc);
    const std::string text = script.str();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.clear();
      return lib::errors::New("short write");
    }
    return framework::Value();
  }
  return framework::Newf("unsupported shell type '%s'", shell);
}

}  // namespace tq::commands::builtin
