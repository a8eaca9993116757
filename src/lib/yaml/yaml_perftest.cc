// Times the YAML reader and the strict decoder on large and hostile documents:
// a configuration with many profiles, one key repeated many times, and nested aliases.
// Usage: lib_yaml_perftest [profiles [alias levels]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/yaml/decoder.h"
#include "lib/yaml/document.h"

namespace {

using tq::lib::yaml::Decoder;
using tq::lib::yaml::DocNode;
using tq::lib::yaml::ParseYAML;

void Time(const char* name, const std::string& text) {
  auto start = std::chrono::steady_clock::now();
  auto doc = ParseYAML(text);
  double parse_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  size_t messages = 0;
  double decode_ms = 0;
  if (doc.ok()) {
    auto decode_start = std::chrono::steady_clock::now();
    Decoder d;
    d.Map(doc->MapSize() ? doc->Value(0) : *doc, "map[string]interface {}",
          [](const std::string&, const DocNode&) {});
    decode_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - decode_start)
            .count();
    if (auto err = d.Finish()) {
      const std::string text = err.Text();
      messages = std::count(text.begin(), text.end(), '\n');
    }
  }
  std::printf("%-28s %9zu bytes  parse %9.1f ms  decode %9.1f ms  %s, %zu messages\n", name,
              text.size(), parse_ms, decode_ms, doc.ok() ? "read" : doc.error().Text().c_str(),
              messages);
}

}  // namespace

int main(int argc, char** argv) {
  const int profiles = argc > 1 ? std::atoi(argv[1]) : 80000;
  std::string distinct = "profiles:\n";
  for (int i = 0; i < profiles; ++i) {
    distinct += "  p" + std::to_string(i) + ":\n    folder-id: f" + std::to_string(i) + "\n";
  }
  Time("distinct profiles", distinct);
  std::string repeated = "profiles:\n";
  for (int i = 0; i < profiles / 10; ++i) repeated += "  p: {}\n";
  Time("one profile name repeated", repeated);
  std::string laughs = "l0: &l0 [\"lol\"]\n";
  const int levels = argc > 2 ? std::atoi(argv[2]) : 9;
  for (int level = 1; level <= levels; ++level) {
    laughs += "l" + std::to_string(level) + ": &l" + std::to_string(level) + " [";
    for (int i = 0; i < 9; ++i) laughs += (i ? ", *l" : "*l") + std::to_string(level - 1);
    laughs += "]\n";
  }
  Time("nested aliases", laughs);
  return 0;
}
