#include "framework/registry.h"

#include <map>
#include <memory>
#include <mutex>

#include "lib/errors/panic.h"

namespace tq::framework {

CommandList InjectionList::Apply(CommandList commands) const {
  for (const CustomCommandInjection& injection : injections_) {
    commands = injection(std::move(commands));
  }
  return commands;
}

void ExtensionPoint::Register(CustomCommandInjection injection) {
  std::unique_lock lock(mu_);
  injections_.push_back(std::move(injection));
}

CommandList ExtensionPoint::Apply(CommandList commands) {
  std::vector<CustomCommandInjection> injections;
  {
    std::unique_lock lock(mu_);
    applied_ = true;
    injections = injections_;
  }
  for (const CustomCommandInjection& injection : injections) {
    commands = injection(std::move(commands));
  }
  return commands;
}

void ExtensionPoint::BeginBuild() {
  std::unique_lock lock(mu_);
  applied_ = false;
}

Error ExtensionPoint::Validate(std::string_view name) const {
  std::shared_lock lock(mu_);
  if (injections_.empty() || applied_) return {};
  return lib::errors::Errorf("CLI extension point %s was registered but not applied", name);
}

const std::vector<std::string>& ExtensionPointNames() {
  static const std::vector<std::string> kNames = {"Storage",     "Compute",       "CIC",
                                                  "RozuzRouter", "RozuzRegistry", "Adviser"};
  return kNames;
}

ExtensionPoint& NamedExtensionPoint(std::string_view name) {
  static auto* points = [] {
    auto* m = new std::map<std::string, std::unique_ptr<ExtensionPoint>, std::less<>>();
    for (const std::string& n : ExtensionPointNames()) {
      (*m)[n] = std::make_unique<ExtensionPoint>();
    }
    return m;
  }();
  auto it = points->find(name);
  if (it == points->end()) lib::errors::Panicf("unknown CLI extension point %s", name);
  return *it->second;
}

CommandList ApplyCIC(CommandList c) { return NamedExtensionPoint("CIC").Apply(std::move(c)); }
CommandList ApplyRozuzRouter(CommandList c) {
  return NamedExtensionPoint("RozuzRouter").Apply(std::move(c));
}
CommandList ApplyRozuzRegistry(CommandList c) {
  return NamedExtensionPoint("RozuzRegistry").Apply(std::move(c));
}
CommandList ApplyAdviser(CommandList c) {
  return NamedExtensionPoint("Adviser").Apply(std::move(c));
}

namespace {

std::shared_mutex& ProviderMutex() {
  static std::shared_mutex mu;
  return mu;
}

RootProvider& Provider() {
  static RootProvider provider;
  return provider;
}

}  // namespace

void RegisterRootProvider(RootProvider provider) {
  std::unique_lock lock(ProviderMutex());
  Provider() = std::move(provider);
}

CommandList RootCommands(const RootFilter& want) {
  RootProvider provider;
  {
    std::shared_lock lock(ProviderMutex());
    provider = Provider();
  }
  if (!provider) return {};
  for (const std::string& name : ExtensionPointNames()) NamedExtensionPoint(name).BeginBuild();
  CommandList roots = provider(want);
  if (want) return roots;
  for (const std::string& name : ExtensionPointNames()) {
    if (Error err = NamedExtensionPoint(name).Validate(name)) lib::errors::Panic(err);
  }
  return roots;
}

}  // namespace tq::framework
