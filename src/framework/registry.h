// Where hand-written command packages hook into generated trees: ordered injection lists,
// extension points (guarded lists applied by the generated groups that carry them, with a check
// that every used point was applied in a build), and the provider of the service roots.
#pragma once

#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/command.h"

namespace tq::framework {

// An ordered list of injections, applied in the order of appending. Written only during the
// once-only registration, read without a lock afterwards.
class InjectionList {
 public:
  void Inject(CustomCommandInjection injection) { injections_.push_back(std::move(injection)); }
  // Each injection's output is the next one's input.
  CommandList Apply(CommandList commands) const;
  size_t size() const { return injections_.size(); }

 private:
  std::vector<CustomCommandInjection> injections_;
};

class ExtensionPoint {
 public:
  void Register(CustomCommandInjection injection);
  // Marks the point applied and runs the registered injections (outside the lock).
  CommandList Apply(CommandList commands);
  // Clears the applied mark.
  void BeginBuild();
  // "CLI extension point <name> was registered but not applied" when injections are registered
  // and the point was not applied since BeginBuild.
  Error Validate(std::string_view name) const;

 private:
  mutable std::shared_mutex mu_;
  std::vector<CustomCommandInjection> injections_;
  bool applied_ = false;
};

// The six named points, in this order: Storage, Compute, CIC, RozuzRouter, RozuzRegistry,
// Adviser.
const std::vector<std::string>& ExtensionPointNames();
// The process-wide point of that name; an unknown name is a programming error.
ExtensionPoint& NamedExtensionPoint(std::string_view name);

// Injections that apply a named point.
CommandList ApplyCIC(CommandList commands);
CommandList ApplyRozuzRouter(CommandList commands);
CommandList ApplyRozuzRegistry(CommandList commands);
CommandList ApplyAdviser(CommandList commands);

// Which service roots a build needs, by word and aliases.
using RootFilter =
    std::function<bool(std::string_view word, const std::vector<std::string>& aliases)>;
using RootProvider = std::function<CommandList(const RootFilter& want)>;
// A later registration replaces an earlier one.
void RegisterRootProvider(RootProvider provider);
// The service roots from the provider, with a BeginBuild/Validate cycle on every named point
// around the build (an unapplied point stops the process); empty when none is registered. With
// `want`, only the roots it names are built, and the points of the others are not checked.
CommandList RootCommands(const RootFilter& want = {});

}  // namespace tq::framework
