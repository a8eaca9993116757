// Messages of the test schema for the encoders' tests.
#pragma once

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <string>

#include "output/result.h"
#include "schema/pool.h"

namespace tq::output {

// A message of `type` from protobuf text.
inline MessagePtr Parse(const std::string& type, const std::string& text) {
  std::unique_ptr<google::protobuf::Message> m = schema::NewMessage(type);
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, m.get())) << text;
  return MessagePtr(std::move(m));
}

inline MessagePtr Zoo(const std::string& text) { return Parse("outputzoo.v1.Zoo", text); }

}  // namespace tq::output
