// Choosing the run's profile, resolving `based-on` chains and laying the run's global
// parameters over a copy of the profile.
#pragma once

#include <map>
#include <string>

#include "config/global_params.h"
#include "config/public_load.h"
#include "config/regions.h"
#include "config/v2_spec.h"
#include "lib/errors/result.h"

namespace tq::config {

struct V2Context {
  V2Profile profile;
  std::map<std::string, V2Service> services;
};

// The name of the profile to activate: --profile/TQ_PROFILE when given (synthesising a profile
// for a well-known installation whose region has a row), else the current profile, which is
// created from an empty stored profile when the spec lacks it.
std::string SelectPublicProfile(V2ConfigFileSpec& spec, const GlobalParams& params,
                                const ConvertOptions& options,
                                const InstallationLookup& installations = DefaultInstallations);

// The profile of that name with its `based-on` chain applied: a base's set fields win, the
// named profile fills the rest. A well-known installation that the spec lacks gives a profile
// that is not stored. Failures (user-facing): "profile '%s' was not found" and
// "profile '%s' based-on cycle: a -> b -> a".
lib::errors::Result<V2Profile> ResolveProfile(
    const V2ConfigFileSpec& spec, const std::string& name,
    const InstallationLookup& installations = DefaultInstallations);

// ResolveProfile of the current profile.
lib::errors::Result<V2Profile> GetCurrentProfile(
    const V2ConfigFileSpec* spec, const InstallationLookup& installations = DefaultInstallations);

// The service entry with its `based-on` chain applied. Failures: "service '%s' is not
// specified in config" and "service '%s' based-on cycle: a -> b -> a".
lib::errors::Result<V2Service> ResolveService(const V2ConfigFileSpec& spec,
                                              const std::string& name);

// The profile and the service entries it names.
lib::errors::Result<V2Context> ResolveContext(
    const V2ConfigFileSpec& spec, const std::string& name,
    const InstallationLookup& installations = DefaultInstallations);

// A copy of the resolved profile with the global parameters laid over it (defaults < profile <
// environment < flags; booleans can only be switched on). Failure:
// "failed to create active profile '%s': %v".
lib::errors::Result<V2Profile> CreateActiveProfile(
    const V2ConfigFileSpec& spec, const GlobalParams& params, const std::string& name,
    const InstallationLookup& installations = DefaultInstallations);

}  // namespace tq::config
