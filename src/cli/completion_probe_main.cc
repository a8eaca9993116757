// A small program over a fixed tree, run by the completion tests through real shells.
#include <iostream>

#include "cli/args.h"
#include "cli/completion.h"

int main(int argc, char** argv) {
  using tq::cli::Command;
  auto root = Command::New({.use = "cliprobe", .short_help = "Probe"});
  root->spec().silence_errors = true;
  root->PersistentFlags().StringVarP(nullptr, "profile", "", "", "Set the custom profile.");
  auto compute = Command::New({.use = "compute", .short_help = "Manage compute"});
  compute->spec().run = [](Command&, const tq::cli::Args&) { return tq::cli::Error(); };
  compute->PersistentFlags().StringVarP(nullptr, "zone", "", "", "Zone name.");
  root->AddCommand(compute);
  compute->RegisterFlagCompletionFunc(
      "zone", [](Command&, const tq::cli::Args&, const std::string&) {
        return tq::cli::CompletionResult{{"zone-a\tFirst", "zone-b\tSecond"},
                                         tq::cli::kShellCompDirectiveNoFileComp};
      });
  auto config = Command::New({.use = "config", .short_help = "Manage configuration"});
  config->spec().run = [](Command&, const tq::cli::Args&) { return tq::cli::Error(); };
  root->AddCommand(config);
  auto fish = Command::New({.use = "fish", .args = tq::cli::NoArgs});
  fish->spec().hidden = true;
  fish->spec().run = [](Command& cmd, const tq::cli::Args&) {
    tq::cli::GenFishCompletion(*cmd.Root(), cmd.OutOrStdout(), true);
    return tq::cli::Error();
  };
  root->AddCommand(fish);

  tq::cli::Args args(argv + 1, argv + argc);
  Command::Executed r = root->ExecuteC(args, {&std::cin, &std::cout, &std::cerr});
  if (!r.error.ok()) {
    std::cerr << "Error: " << r.error.message() << "\n";
    return 1;
  }
  return 0;
}
