#include "framework/basic_dependencies.h"

namespace tq::framework {

using lib::errors::Error;
using lib::errors::Result;

BasicDependencies::BasicDependencies(std::ostream& out, std::ostream& err, lib::fs::FileSystem& fs,
                                     lib::clock::Clock& clock)
    : out_(&out), err_(&err), fs_(&fs), clock_(&clock) {}

Error BasicDependencies::PrepareCommand(const Context& ctx) {
  ++prepare_calls;
  return prepare ? prepare(ctx) : Error();
}

Result<Value> BasicDependencies::Filter(const Context& ctx, const Value& value) {
  if (filter) return filter(ctx, value);
  return value;
}

Result<std::string> BasicDependencies::Encode(const Context&, const Value& value,
                                              std::string_view default_format,
                                              const std::vector<Column>& default_columns) {
  std::string format = output_format;
  if (format.empty()) format = std::string(default_format);
  if (format.empty()) format = "text";
  auto bytes = encoder->Encode(value, format, default_columns);
  if (!bytes.ok()) return lib::errors::Errorf("object encode failed: %w", bytes.error());
  return bytes;
}

std::string BasicDependencies::Getenv(std::string_view name) {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

}  // namespace tq::framework
