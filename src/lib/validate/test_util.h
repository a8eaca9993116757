// Helpers of the validation tests: messages of the pool from text format and
// violations as "path: message" lines.
#pragma once

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/validate/validator.h"
#include "schema/pool.h"

namespace tq::lib::validate::testing {

// The message of the type with the base text, then the case's text merged in
// (singular fields of the second replace those of the first).
inline std::unique_ptr<google::protobuf::Message> Make(std::string_view type,
                                                       const std::string& base,
                                                       const std::string& text = "") {
  std::unique_ptr<google::protobuf::Message> m = schema::NewMessage(type);
  if (m == nullptr) {
    ADD_FAILURE() << "unknown type " << type;
    return nullptr;
  }
  if (!google::protobuf::TextFormat::MergeFromString(base, m.get()) ||
      !google::protobuf::TextFormat::MergeFromString(text, m.get())) {
    ADD_FAILURE() << "bad text for " << type << ": " << base << " + " << text;
  }
  return m;
}

inline std::vector<std::string> Lines(const Violations& v) {
  std::vector<std::string> out;
  for (const Violations::Entry& e : v.entries()) out.push_back(e.field + ": " + e.description);
  return out;
}

// ValidateRequest as lines; a fault of the rules fails the test.
inline std::vector<std::string> Check(const google::protobuf::Message& m) {
  Violations v = ValidateRequest(m);
  EXPECT_EQ(v.internal_error(), "");
  return Lines(v);
}

// Validate from a root that carries the mask of the paths (for messages that
// have no update_mask of their own, as when a parent's mask reaches them).
inline std::vector<std::string> CheckUnder(const google::protobuf::Message& m,
                                           const std::vector<std::string>& paths) {
  std::unique_ptr<Mask> mask = ParsePaths(paths);
  Violations v;
  Validate(m, MaskedField::Root(mask.get()), &v);
  EXPECT_EQ(v.internal_error(), "");
  return Lines(v);
}

struct Case {
  std::string text;
  std::vector<std::string> want;
};

inline void RunTable(std::string_view type, const std::string& base,
                     const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::unique_ptr<google::protobuf::Message> m = Make(type, base, c.text);
    if (m == nullptr) return;
    EXPECT_EQ(Check(*m), c.want) << type << " { " << base << " " << c.text << " }";
  }
}

// `n` copies of the text.
inline std::string Rep(std::string_view text, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

}  // namespace tq::lib::validate::testing
