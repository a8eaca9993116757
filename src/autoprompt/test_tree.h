// A small command tree for the composer's tests: tq > compute > instance > get/list, with a
// hidden and a deprecated child, flags of several kinds and the root's persistent flags.
#pragma once

#include <memory>

#include "cli/command.h"

namespace tq::autoprompt::testing {

struct TestTree {
  std::shared_ptr<cli::Command> root;
  cli::Command* compute = nullptr;
  cli::Command* instance = nullptr;
  cli::Command* get = nullptr;
  cli::Command* list = nullptr;
};

inline cli::Error NoOp(cli::Command&, const cli::Args&) { return {}; }

inline TestTree MakeTestTree() {
  TestTree t;
  t.root = cli::Command::New({.use = "tq", .short_help = "the root"});
  t.root->PersistentFlags().StringVarP(nullptr, "profile", "", "", "Profile to use.");
  t.root->PersistentFlags().BoolVarP(nullptr, "debug", "", false, "Debug logging.");
  auto compute =
      cli::Command::New({.use = "compute", .aliases = {"ruz"}, .short_help = "Compute things"});
  auto dns = cli::Command::New({.use = "dns", .short_help = "DNS records"});
  auto secret = cli::Command::New({.use = "secretsvc", .short_help = "hidden", .hidden = true});
  auto instance =
      cli::Command::New({.use = "instance", .short_help = "Manage instances\nSecond line."});
  auto old =
      cli::Command::New({.use = "old-instance", .short_help = "Old", .deprecated = "use instance"});
  auto get = cli::Command::New({.use = "get",
                                .short_help = "Get an instance",
                                .long_help = "Shows one instance.",
                                .run = NoOp});
  auto list = cli::Command::New({.use = "list", .short_help = "List instances", .run = NoOp});
  get->Flags().StringVarP(nullptr, "folder-id", "", "", "Folder of the instance.");
  get->Flags().BoolVarP(nullptr, "async", "", false, "Do not wait.");
  get->Flags().StringVarP(nullptr, "name", "", "", "Name of the instance.");
  cli::Flag* id = get->Flags().StringVarP(nullptr, "instance-id", "", "", "ID of the instance.");
  id->annotations["cli-v2:required"] = {"true"};
  cli::Flag* zone = list->Flags().StringVarP(nullptr, "zone", "", "", "Zone.");
  zone->annotations["autoprompt:enum"] = {"ru-a", "ru-b"};
  cli::Flag* subnet = list->Flags().StringVarP(nullptr, "subnet-id", "", "", "Subnet.");
  subnet->annotations["autoprompt:suggest"] = {"test.subnet"};
  list->Flags().StringVarP(nullptr, "region", "", "", "Region.");
  list->Flags().StringVarP(nullptr, "info", "", "", "Info.");
  t.get = get.get();
  t.list = list.get();
  t.instance = instance.get();
  t.compute = compute.get();
  instance->AddCommand(get);
  instance->AddCommand(list);
  compute->AddCommand(instance);
  compute->AddCommand(old);
  t.root->AddCommand(compute);
  t.root->AddCommand(dns);
  t.root->AddCommand(secret);
  return t;
}

}  // namespace tq::autoprompt::testing
