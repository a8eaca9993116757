#include "lib/errors/panic.h"
#include "view/view.h"
#include "view/view_files.h"

namespace tq::view {

const Views& Global() {
  static const Views* views = [] {
    auto* v = new Views;
    for (const EmbeddedViewFile& f : EmbeddedViewFiles()) {
      if (auto err = v->Load(f.text, f.name)) lib::errors::Panic(err);
    }
    if (auto err = v->Verify()) lib::errors::Panic(err);
    return v;
  }();
  return *views;
}

}  // namespace tq::view
