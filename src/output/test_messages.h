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

// One message with every kind of field, for the golden outputs.
inline constexpr char kRichZoo[] = R"pb(
  id: "zoo-1"
  name: "a<b & \"c\""
  description: "line one\nline two\n"
  i32: -7
  i64: -9223372036854775808
  u32: 4294967295
  u64: 18446744073709551615
  s32: -1
  s64: 9223372036854775807
  f32: 7
  f64: 8
  sf32: -9
  sf64: -10
  fl: 0.1
  big: 2500000
  tiny: 0.00001
  nan: nan
  flag: true
  data: "\x00\xffhi"
  status: RUNNING
  odd_status: 7
  tags: "123"
  tags: "yes"
  tags: ""
  tags: "- dash"
  disks { disk_id: "d1" size: 10 }
  disks { disk_id: "d2" size: 20 }
  boot_disk { disk_id: "boot" }
  labels { key: "b" value: "2" }
  labels { key: "a" value: "1" }
  by_int { key: 10 value: "ten" }
  by_int { key: 9 value: "nine" }
  by_int { key: -1 value: "minus one" }
  by_bool {
    key: true
    value { disk_id: "t" }
  }
  by_bool {
    key: false
    value { disk_id: "f" }
  }
  instance_id: ""
  opt_zero: 0
  created_at { seconds: 1704164645 nanos: 120000000 }
  timeout { seconds: 5400 }
  max { value: 9007199254740993 }
  note { value: "x>y" }
  ratio { value: 1000000 }
  meta {
    fields {
      key: "k"
      value { number_value: 1.5 }
    }
    fields {
      key: "n"
      value { null_value: NULL_VALUE }
    }
  }
  extra {
    [type.googleapis.com/outputzoo.v1.Disk] { disk_id: "inner" size: 5 }
  }
  mask { paths: "boot_disk.disk_id" paths: "name" }
  ratios: 250000
  ratios: 1e21
  ratios: -0
  string: "2024-01-02"
)pb";

inline MessagePtr Zoo(const std::string& text) { return Parse("outputzoo.v1.Zoo", text); }

}  // namespace tq::output
