#include "lib/mask/table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/mask/masker.h"
#include "schema/pool.h"

namespace tq::lib::mask {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(MaskTable, BuiltinRowsNameStringFieldsOfThePool) {
  EXPECT_FALSE(BuiltinTable().empty());
  EXPECT_THAT(Masker::Default().TableErrors(), ElementsAre());
}

TEST(MaskTable, ParseForm) {
  struct Case {
    std::string_view form, kind;
    std::optional<FieldForm> want;
  } cases[] = {
      {"hidden", "", FieldForm{Form::kHidden}},
      {"always-hidden", "", FieldForm{Form::kAlwaysHidden}},
      {"crc", "", FieldForm{Form::kCrc}},
      {"jwt", "", FieldForm{Form::kJwt}},
      {"abstract-token", "", FieldForm{Form::kAbstractToken}},
      {"client-secret", "", FieldForm{Form::kClientSecret}},
      {"cleared", "", FieldForm{Form::kCleared}},
      {"iam", "iam-token", FieldForm{Form::kIam, CredentialKind::kIamToken}},
      {"iam", "iam-cookie", FieldForm{Form::kIam, CredentialKind::kIamCookie}},
      {"iam", "refresh-token", FieldForm{Form::kIam, CredentialKind::kRefreshToken}},
      {"iam", "session-token", FieldForm{Form::kIam, CredentialKind::kSessionToken}},
      {"iam", "", std::nullopt},
      {"iam", "api-key", std::nullopt},
      {"crc", "iam-token", std::nullopt},
      {"nested", "", std::nullopt},  // follows from types, never a row
      {"any", "", std::nullopt},
      {"Hidden", "", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ParseForm(c.form, c.kind, &error), c.want) << c.form << " " << c.kind;
    EXPECT_EQ(error.empty(), c.want.has_value()) << c.form << " " << c.kind << ": " << error;
  }
}

TEST(MaskTable, ReportsBadRows) {
  const TableRow rows[] = {
      {"tq.maskzoo.Table", "hidden", "hiden", "", "t:1"},
      {"tq.maskzoo.Table", "iam_token", "iam", "", "t:2"},
      {"tq.maskzoo.No", "hidden", "hidden", "", "t:3"},
      {"tq.maskzoo.Table", "no_field", "hidden", "", "t:4"},
      {"tq.maskzoo.Table", "number_hidden", "crc", "", "t:5"},
      {"tq.maskzoo.Table", "cleared_int", "cleared", "", "t:6"},
      {"tq.maskzoo.Table", "cleared_int", "cleared", "", "t:7"},
  };
  Masker masker(rows);
  std::vector<std::string> errors = masker.TableErrors();
  ASSERT_EQ(errors.size(), 6u) << testing::PrintToString(errors);
  EXPECT_THAT(errors[0], HasSubstr("t:1: unknown form \"hiden\""));
  EXPECT_THAT(errors[1], HasSubstr("t:2: form \"iam\" needs a credential kind"));
  EXPECT_THAT(errors[2], HasSubstr("t:7: tq.maskzoo.Table.cleared_int repeats the row of t:6"));
  EXPECT_THAT(errors[3], HasSubstr("t:3: no message tq.maskzoo.No"));
  EXPECT_THAT(errors[4], HasSubstr("t:4: no field tq.maskzoo.Table.no_field"));
  EXPECT_THAT(errors[5], HasSubstr("t:5: tq.maskzoo.Table.number_hidden is not a string"));
}

TEST(MaskTable, TestRowsStayOutOfTheProgramsMasker) {
  const TableRow rows[] = {{"tq.maskzoo.Table", "hidden", "hidden", "", "t:1"}};
  Masker masker(rows);
  const google::protobuf::Descriptor* table = schema::FindMessage("tq.maskzoo.Table");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(masker.FormOf(table->FindFieldByName("hidden")).has_value());
  EXPECT_FALSE(Masker::Default().FormOf(table->FindFieldByName("hidden")).has_value());
}

}  // namespace
}  // namespace tq::lib::mask
