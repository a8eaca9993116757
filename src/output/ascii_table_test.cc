#include "output/ascii_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/errors/errors.h"
#include "output/test_messages.h"
#include "output/text_registry.h"

namespace tq::output {
namespace {

TEST(AsciiTable, Look) {
  AsciiTable t;
  t.SetHeader({"ID", "NAME"});
  t.Append({"abc", "my-zone"});
  EXPECT_EQ(t.Render(),
            "+-----+---------+\n| ID  |  NAME   |\n+-----+---------+\n| abc | my-zone "
            "|\n+-----+---------+\n");

  AsciiTable empty;
  empty.SetHeader({"created_at"});
  EXPECT_EQ(empty.Render(), "+------------+\n| CREATED AT |\n+------------+\n+------------+\n");

  AsciiTable cells;
  cells.SetHeader({"a", "b"});
  cells.Append({"a\nb\ncccc", "-12.5"});
  cells.Append({"a: 1\nb: 2", "v1.2"});
  EXPECT_EQ(cells.Render(),
            "+------+-------+\n|  A   |   B   |\n+------+-------+\n"
            "| a b  | -12.5 |\n| cccc |       |\n"
            "| a: 1 | v1.2  |\n| b: 2 |       |\n+------+-------+\n");

  int limit = 30;
  auto lines = WrapString(std::string(45, 'x').replace(20, 1, " "), &limit);
  EXPECT_EQ(lines.size(), 2u);
}

TEST(TextRegistry, RegistrationAndTables) {
  const google::protobuf::Descriptor* disk = schema::FindMessage("outputzoo.v1.Disk");
  auto size = [](const google::protobuf::Message& m) {
    return std::to_string(
        m.GetReflection()->GetInt64(m, m.GetDescriptor()->FindFieldByName("size")));
  };
  auto id = [](const google::protobuf::Message& m) {
    return m.GetReflection()->GetString(m, m.GetDescriptor()->FindFieldByName("disk_id"));
  };
  TextEncoderRegistry registry;
  EXPECT_EQ(registry.RegisterTableEncoder(disk, {}).Text(), "no row printers passed");
  ASSERT_FALSE(registry.RegisterTableEncoder(
      disk, {{"ID", Align::kDefault, id}, {"SIZE", Align::kLeft, size}}, {TableColWidth(60)}));
  lib::errors::Error dup = registry.RegisterTableEncoder(disk, {{"X", Align::kDefault, id}});
  EXPECT_EQ(dup.Text(), "text encoder is already registered for type []*v1.Disk");

  Result rows = Result::MessageList(disk, {Parse("outputzoo.v1.Disk", "disk_id: \"d\" size: 10")});
  auto enc = registry.Get(rows);
  ASSERT_TRUE(enc.ok());
  EXPECT_EQ(*(*enc)->Encode(rows),
            "+----+------+\n| ID | SIZE |\n+----+------+\n| d  | 10   |\n+----+------+\n");
  auto wrong = (*enc)->Encode(Result::Text("x"));
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().Text(),
            "unexpected type\t{\"expect\": \"[]*v1.Disk\", \"actual\": \"string\"}");

  // The view-backed records of generated commands are not the raw type.
  EXPECT_TRUE(
      IsNotFound(registry.Get(Result::MessageList(disk, rows.messages(), View::kView)).error()));

  // A single row type is not the list type.
  auto single = registry.Get(Result::Message(Parse("outputzoo.v1.Disk", "")));
  ASSERT_FALSE(single.ok());
  EXPECT_TRUE(IsNotFound(single.error()));
  EXPECT_EQ(single.error().Text(), "there is no text encoder for type *v1.Disk");
  EXPECT_FALSE(IsNotFound(lib::errors::Errorf("x: %w", single.error())));
  EXPECT_TRUE(IsNotFound(GetTextEncoder(Result()).error()));
}

}  // namespace
}  // namespace tq::output
