// A small tq-like tree for the framework's tests: a root with global flags, a service root with
// groups and leaves (one with request-file flags), and a runner whose result the test chooses.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/args.h"
#include "framework/basic_dependencies.h"
#include "framework/command.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"

namespace tq::framework::testing {

// A runner with a few flags that returns what the test put in `result`.
class FakeRunner : public BindRunner {
 public:
  Result<FlagsLoad> BindFlags(cli::FlagSet& flags, Dependencies*) override {
    for (const auto& bind : binders) bind(flags);
    return load;
  }
  Error RegisterFlagCompletion(cli::Command&, Dependencies*) override { return {}; }
  Result<Value> Run(const Context&, Dependencies*, const std::vector<std::string>& args) override {
    ++runs;
    last_args = args;
    if (error) return error;
    return result;
  }

  std::vector<std::function<void(cli::FlagSet&)>> binders;
  FlagsLoad load;
  Value result;
  Error error;
  int runs = 0;
  std::vector<std::string> last_args;
};

struct Env {
  std::ostringstream out;
  std::ostringstream err;
  lib::fs::MemFileSystem fs;
  lib::clock::FakeClock clock;
  BasicDependencies deps{out, err, fs, clock};
  Env() { deps.config_dir = "/home/u/.config/tarvon-rozuz"; }
};

inline CommandPtr Node(std::string use, std::string short_help) {
  auto c = std::make_shared<Command>();
  c->use = std::move(use);
  c->short_help = std::move(short_help);
  return c;
}

inline CommandPtr Leaf(std::string use, std::string short_help,
                       std::shared_ptr<BindRunner> runner) {
  auto c = Node(std::move(use), std::move(short_help));
  c->bind_runner = std::move(runner);
  return c;
}

// Global flags as the root binds them.
inline void BindGlobals(cli::FlagSet& f) {
  f.StringVarP(nullptr, "profile", "", "", "Set the custom configuration file.");
  f.StringVarP(nullptr, "region", "", "", "Set the region.");
  f.StringVarP(nullptr, "folder-id", "", "", "Set the ID of the folder to use.");
  f.BoolVarP(nullptr, "debug", "", false, "Debug logging.");
  f.StringVarP(nullptr, "format", "", "",
               "Set the output format: text, yaml, json, table, summary.");
  f.StringVarP(nullptr, "config", "", "", "Path to the configuration file.");
  f.MarkHidden("config");
  f.BoolVarP(nullptr, "help", "h", false, "Display help for the command.");
}

// The runner of "tq compute instance create": its own flags and the request-file flags.
inline std::shared_ptr<FakeRunner> CreateRunner() {
  auto r = std::make_shared<FakeRunner>();
  r->binders.push_back([](cli::FlagSet& f) {
    f.StringVarP(nullptr, "name", "", "", "Name of the instance.");
    f.StringVarP(nullptr, "zone", "", "",
                 "ID of the availability zone where the instance resides. To get a list of "
                 "available zones, use the zone list request.");
    f.Int64VarP(nullptr, "memory", "", 0,
                "The amount of memory available to the instance, "
                "specified in bytes.");
    f.IntSliceVarP(nullptr, "cores", "", {}, "Core counts.");
    f.StringToStringVarP(nullptr, "labels", "", {}, "Resource labels as `key=value` pairs.");
    f.BoolVarP(nullptr, "async", "", false,
               "Display information about the operation in progress, without waiting for the "
               "operation to complete.");
    f.StringVarP(nullptr, "request-file", "r", "", "Path to a request file.");
    f.BoolVarP(nullptr, "example-json", "", false, "Generates a JSON template of the request.");
    f.BoolVarP(nullptr, "example-yaml", "e", false, "Generates a YAML template of the request.");
  });
  return r;
}

struct Tree {
  CommandPtr root;
  CommandPtr compute;
  std::shared_ptr<FakeRunner> get = std::make_shared<FakeRunner>();
  std::shared_ptr<FakeRunner> list = std::make_shared<FakeRunner>();
  std::shared_ptr<FakeRunner> create = CreateRunner();
  std::shared_ptr<FakeRunner> version = std::make_shared<FakeRunner>();
};

inline Tree MakeTree(Dependencies* deps) {
  Tree t;
  t.root = Node("tq", "Tarvon Rozuz Command Line Interface");
  t.root->long_help = "Command line interface helps you interact with Tarvon Rozuz services.";
  t.root->flag_binder = BindGlobals;
  t.root->deps = deps;

  t.compute = Node("compute", "Manage Tarvon Ruzavaz Izoza resources");
  t.compute->long_help = t.compute->short_help;
  t.compute->main_command_tree = "v0";

  auto instance = Node("instance", "Manage instances");
  instance->aliases = {"instances"};
  auto get = Leaf("get <INSTANCE-NAME>|<INSTANCE-ID>",
                  "Show information about the specified "
                  "virtual machine instance",
                  t.get);
  get->args = cli::MaximumNArgs(1);
  t.list->binders.push_back([](cli::FlagSet& f) {
    f.Int64VarP(nullptr, "limit", "", 1000, "The maximum number of items to list.");
    f.StringVarP(nullptr, "filter", "", "", "A `filter` expression over the list.");
  });
  auto list = Leaf("list", "List instances", t.list);
  list->example = "tq compute instance list --limit 10";
  auto create = Leaf("create", "Create an instance", t.create);
  instance->sub_commands = {get, list, create};

  auto disk = Node("disk", "Manage disks");
  disk->sub_commands = {Leaf("list", "List disks", std::make_shared<FakeRunner>())};
  auto zone = Node("zone",
                   "Manage availability zones, the regions they belong to and the services that "
                   "are available in each of them");
  zone->sub_commands = {Leaf("list", "List zones", std::make_shared<FakeRunner>())};
  auto v0 = Node("v0", "Manage Tarvon Ruzavaz Izoza resources");
  v0->sub_commands = {Leaf("noop", "Nothing", std::make_shared<FakeRunner>())};
  t.compute->sub_commands = {v0, instance, disk, zone};

  auto config = Node("config", "Manage configuration");
  config->sub_commands = {Leaf("list", "List settings", std::make_shared<FakeRunner>())};
  auto version = Leaf("version", "", t.version);
  version->args = cli::NoArgs;
  auto tree = Leaf("commandTree", "Prints command tree.", std::make_shared<FakeRunner>());
  tree->hidden = true;
  t.root->sub_commands = {t.compute, config, version, tree};
  return t;
}

}  // namespace tq::framework::testing
