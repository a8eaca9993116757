// Helpers of the view tests: messages of the test schema built from text.
#pragma once

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "schema/pool.h"

namespace tq::view::testing {

inline constexpr char kThing[] = "tq.viewzoo.v1.Thing";

// A message of the pool from protobuf text format; fails the test on a typo.
inline std::unique_ptr<google::protobuf::Message> Msg(const std::string& type,
                                                      const std::string& text = "") {
  auto m = schema::NewMessage(type);
  EXPECT_NE(m, nullptr) << type;
  if (m != nullptr) {
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, m.get())) << text;
  }
  return m;
}

inline std::string Text(const google::protobuf::Message& m) {
  std::string out;
  google::protobuf::TextFormat::Printer p;
  p.SetSingleLineMode(true);
  p.PrintToString(m, &out);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace tq::view::testing
