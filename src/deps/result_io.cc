#include "deps/result_io.h"

#include "lib/errors/errors.h"
#include "output/encode.h"
#include "output/filter.h"
#include "output/operation_metadata.h"
#include "output/summary.h"

namespace tq::deps {

using lib::errors::Result;

std::optional<output::Result> ToOutputResult(const framework::Value& value) {
  if (!value.has_value()) return output::Result();
  if (const auto* r = std::any_cast<output::Result>(&value)) return *r;
  if (const auto* s = std::any_cast<std::string>(&value)) return output::Result::Text(*s);
  if (const auto* l = std::any_cast<std::vector<std::string>>(&value)) {
    return output::Result::TextList(*l);
  }
  // The record of an operation whose typed metadata the output layer knows.
  if (const auto* m = std::any_cast<std::shared_ptr<const framework::OperationMetadata>>(&value)) {
    if (*m == nullptr) return std::nullopt;
    std::optional<output::Result> inner;
    if ((*m)->metadata.has_value()) {
      inner = ToOutputResult((*m)->metadata);
      if (!inner) return std::nullopt;
    }
    return output::OperationMetadataResult(
        {(*m)->id, (*m)->description, (*m)->created_at, (*m)->created_by, std::move(inner)});
  }
  return std::nullopt;
}

Result<framework::Value> FilterValue(const framework::Value& value, const std::string& query) {
  if (query.empty()) return value;
  std::optional<output::Result> r = ToOutputResult(value);
  if (!r) {
    return lib::errors::Errorf("can't marshal for query: %v",
                               lib::errors::New("unsupported result type"));
  }
  auto filtered = output::FilterResult(*r, query);
  if (!filtered.ok()) return filtered.error();
  return framework::Value(std::move(*filtered));
}

Result<std::string> EncodeValue(const framework::Value& value, const std::string& profile_format,
                                const std::vector<std::string>& profile_summary,
                                std::string_view default_format,
                                const std::vector<framework::Column>& columns,
                                framework::Encoder& fallback) {
  std::optional<output::Result> r = ToOutputResult(value);
  if (!r) {
    std::string format = profile_format.empty() ? std::string(default_format) : profile_format;
    if (format.empty()) format = "text";
    auto bytes = fallback.Encode(value, format, columns);
    if (!bytes.ok()) return lib::errors::Errorf("object encode failed: %w", bytes.error());
    return bytes;
  }
  std::vector<output::ColumnPtr> out_columns;
  for (const framework::Column& c : columns) {
    out_columns.push_back(
        std::make_shared<output::Column>(output::Column{c.name, c.field_template}));
  }
  // Paths stored in the profile add columns after the command's own.
  if (profile_format == "summary") {
    for (const std::string& path : profile_summary) {
      if (!path.empty()) out_columns.push_back(output::NewColumnFromPath(path));
    }
  }
  return output::EncodeResult(*r, profile_format, std::string(default_format), out_columns);
}

}  // namespace tq::deps
