#include "commands/generated/register.h"

#include <mutex>
#include <string>

#include "commands/generated/set.h"
#include "commands/generated/tree.h"
#include "commands/roots/service_roots.h"

namespace tq::commands::generated {

void RegisterGeneratedSets() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const EmbeddedSet& e : EmbeddedSets()) {
      // "<service>_<version>": the set is decoded only when its tree is built.
      const size_t cut = e.name.rfind('_');
      if (cut == std::string_view::npos) continue;
      std::string service(e.name.substr(0, cut));
      std::string version(e.name.substr(cut + 1));
      roots::RegisterGeneratedGroup(service, version, [service, version]() -> CommandPtr {
        const CommandSet* set = FindSet(service, version);
        return set != nullptr ? SetCommand(*set) : nullptr;
      });
    }
  });
}

}  // namespace tq::commands::generated
