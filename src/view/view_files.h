// The view data files of src/view/data, embedded at build time.
#pragma once

#include <span>
#include <string_view>

namespace tq::view {

struct EmbeddedViewFile {
  std::string_view name;  // e.g. "data/common.textproto"
  std::string_view text;
};

std::span<const EmbeddedViewFile> EmbeddedViewFiles();

}  // namespace tq::view
