#include "lib/dynload/dynload.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace tq::lib::dynload {
namespace {

struct Library {
  void* handle = nullptr;
  std::string error;
};

std::mutex& Mutex() {
  static std::mutex mu;
  return mu;
}

Library& Open(const char* soname) {
  static std::map<std::string, Library>* libraries = new std::map<std::string, Library>;
  auto [it, inserted] = libraries->try_emplace(soname);
  if (inserted) {
    it->second.handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!it->second.handle) {
      const char* error = dlerror();
      it->second.error = error ? error : soname;
    }
  }
  return it->second;
}

}  // namespace

void* Symbol(const char* soname, const char* symbol) {
  std::lock_guard<std::mutex> lock(Mutex());
  Library& library = Open(soname);
  return library.handle ? dlsym(library.handle, symbol) : nullptr;
}

const char* OpenError(const char* soname) {
  std::lock_guard<std::mutex> lock(Mutex());
  return Open(soname).error.c_str();
}

}  // namespace tq::lib::dynload
