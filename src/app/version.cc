#include "app/version.h"

#include "lib/errors/panic.h"

#ifndef TQ_VERSION_PRERELEASE
#define TQ_VERSION_PRERELEASE ""
#endif
#ifndef TQ_VERSION_BUILD1
#define TQ_VERSION_BUILD1 ""
#endif
#ifndef TQ_VERSION_BUILD2
#define TQ_VERSION_BUILD2 ""
#endif

#ifndef TQ_GIT_BRANCH
#define TQ_GIT_BRANCH ""
#endif
#ifndef TQ_GIT_REVISION
#define TQ_GIT_REVISION ""
#endif
#ifndef TQ_BUILD_DATE
#define TQ_BUILD_DATE ""
#endif

namespace tq::app::version {

std::string Format(std::string_view base, std::string_view prerelease, std::string_view build1,
                   std::string_view build2) {
  std::string text(base);
  if (!prerelease.empty()) {
    auto parsed = lib::semver::Parse(base);
    if (!parsed.ok()) lib::errors::Panic(parsed.error());
    lib::semver::Version next = *parsed;
    next.minor += 1;
    next.patch = 0;
    next.pre.clear();
    next.build.clear();
    text = next.String() + "-" + std::string(prerelease);
  }
  std::string meta;
  for (std::string_view part : {build1, build2}) {
    if (part.empty()) continue;
    if (!meta.empty()) meta += ".";
    meta += part;
  }
  if (!meta.empty()) text += "+" + meta;
  return text;
}

std::string String() {
  return Format(kBaseVersion, TQ_VERSION_PRERELEASE, TQ_VERSION_BUILD1, TQ_VERSION_BUILD2);
}

lib::semver::Version Semantic() {
  auto parsed = lib::semver::Parse(String());
  if (!parsed.ok()) lib::errors::Panic(parsed.error());
  return *parsed;
}

commands::builtin::BinaryInfo BuildInfo() {
  return commands::builtin::BinaryInfo{Semantic(), {TQ_GIT_BRANCH, TQ_GIT_REVISION, TQ_BUILD_DATE}};
}

}  // namespace tq::app::version
