// Feeds arbitrary text to the template parser, directly and as a summary
// column path; every input must end in a tree or an error, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "output/template/column_path.h"
#include "output/template/summary_funcs.h"
#include "output/template/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tq::output::tmpl;  // NOLINT
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& input : {std::string(text), ColumnTemplateForPath(text)}) {
    Template t;
    t.Funcs(SummaryFuncs()).Option({"missingkey=default"});
    if (!t.Parse(input) && t.tree() != nullptr) {
      // Renderings are what execution messages quote.
      std::string rendered = t.tree()->root->String();
      (void)rendered;
    }
  }
  return 0;
}
