#include "deps/init_services.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "deps/stub_dependencies.h"
#include "lib/errors/errors.h"

namespace tq::deps {

namespace {

// The container's kind as the message names it.
std::string KindOf(framework::Dependencies* deps) {
  if (deps == nullptr) return "<nil>";
  if (dynamic_cast<StubDependencies*>(deps) != nullptr) return "*dependencies.StubDependencies";
  const char* mangled = typeid(*deps).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return "*" + name;
}

}  // namespace

lib::errors::Result<InitServices> NewInitServices(framework::Dependencies* deps) {
  if (auto* source = dynamic_cast<InitSource*>(deps)) return InitServices(source);
  return lib::errors::New("public init requires public dependencies, got " + KindOf(deps));
}

}  // namespace tq::deps
