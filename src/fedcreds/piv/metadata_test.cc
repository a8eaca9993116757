#include "fedcreds/piv/metadata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fedcreds/piv/testing/session.h"

namespace tq::fedcreds::piv {
namespace {

using lib::errors::As;
using lib::errors::Is;
using testing::CardEmulator;
using testing::DefaultKey;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::EmulatedSession;

TEST(MetadataTest, NewRecordAndWriteBytes) {
  Metadata m;
  m.flags = 2;
  EXPECT_THAT(*m.Marshal(), ElementsAre(0x80, 0x03, 0x81, 0x01, 0x02));

  m.salt = {0xAA, 0xBB};
  m.pin_timestamp = 0x01020304;
  EXPECT_THAT(*m.Marshal(), ElementsAre(0x80, 0x0D, 0x81, 0x01, 0x02, 0x82, 0x02, 0xAA, 0xBB, 0x83,
                                        0x04, 0x01, 0x02, 0x03, 0x04));

  EmulatedSession s(std::make_shared<CardEmulator>());
  ASSERT_FALSE(s.yk->CheckManagementKey(DefaultKey()));
  s.Clear();
  Metadata flags_only;
  flags_only.flags = 2;
  ASSERT_FALSE(s.yk->SetMetadata(flags_only));
  EXPECT_THAT(s.card->requests[0], ElementsAre(0x00, 0xDB, 0x3F, 0xFF, 0x0C, 0x5C, 0x03, 0x5F, 0xFF,
                                               0x00, 0x53, 0x05, 0x80, 0x03, 0x81, 0x01, 0x02));
}

TEST(MetadataTest, RewriteKeepsUnknownElements) {
  const Bytes read = {0x80, 0x10, 0x81, 0x01, 0x00, 0x82, 0x02, 0xAA, 0xBB,
                      0x84, 0x01, 0x07, 0x83, 0x04, 0x00, 0x00, 0x00, 0x01};
  Metadata m;
  ASSERT_FALSE(m.Unmarshal(read));
  EXPECT_EQ(m.flags, 0);
  EXPECT_THAT(m.salt, ElementsAre(0xAA, 0xBB));
  EXPECT_EQ(m.pin_timestamp, 1u);
  EXPECT_EQ(m.raw, read);
  m.flags = 2;
  EXPECT_THAT(*m.Marshal(), ElementsAre(0x80, 0x10, 0x84, 0x01, 0x07, 0x81, 0x01, 0x02, 0x82, 0x02,
                                        0xAA, 0xBB, 0x83, 0x04, 0x00, 0x00, 0x00, 0x01));
}

TEST(MetadataTest, ReadErrors) {
  struct Case {
    Bytes data;
    const char* text;  // prefix
  } cases[] = {
      {{0x80, 0x04, 0x81, 0x02, 0x00, 0x00}, "invalid flags size: 2"},
      {{0x80, 0x05, 0x83, 0x03, 0x00, 0x00, 0x01}, "invalid pin_timestamp size: 3"},
      {{0x81, 0x01, 0x00}, "expected tag: 0x80"},
      {{0x80, 0x03, 0x81, 0x05, 0x00}, "unmarshal metadata field: "},
      {{0x80, 0x05}, "asn1: "},
  };
  for (const auto& c : cases) {
    Metadata m;
    Error err = m.Unmarshal(c.data);
    EXPECT_THAT(err.Text(), ::testing::StartsWith(c.text));
    EXPECT_EQ(m.raw, c.data);
  }
  Metadata bad;
  bad.raw = {0x88, 0x00};
  EXPECT_EQ(bad.Marshal().error().Text(), "expected tag: 0x80");
  bad.raw = {0x80, 0x05};
  EXPECT_THAT(bad.Marshal().error().Text(), ::testing::StartsWith("updating metadata: "));
}

TEST(ProtectedMetadataTest, MarshalForms) {
  Bytes key(24);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
  ProtectedMetadata m;
  EXPECT_THAT(*m.Marshal(), ElementsAre(0x88, 0x00));
  m.management_key = key;
  Bytes want = {0x88, 0x1A, 0x89, 0x18};
  want.insert(want.end(), key.begin(), key.end());
  EXPECT_EQ(*m.Marshal(), want);

  const Bytes read = {0x88, 0x07, 0x8A, 0x01, 0x01, 0x89, 0x02, 0x01, 0x02};
  ProtectedMetadata from_card;
  ASSERT_FALSE(from_card.Unmarshal(read));
  EXPECT_THAT(from_card.management_key, ElementsAre(0x01, 0x02));
  from_card.management_key.clear();
  EXPECT_EQ(*from_card.Marshal(), read);
  from_card.management_key = {0x09, 0x09, 0x09};
  EXPECT_THAT(*from_card.Marshal(),
              ElementsAre(0x88, 0x08, 0x8A, 0x01, 0x01, 0x89, 0x03, 0x09, 0x09, 0x09));

  ProtectedMetadata wrong;
  EXPECT_EQ(wrong.Unmarshal(Bytes{0x80, 0x00}).Text(), "expected tag: 0x88");
}

TEST(MetadataCardTest, MissingObjectsReadEmpty) {
  EmulatedSession s(std::make_shared<CardEmulator>());
  auto m = s.yk->GetMetadata();
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m->flags, 0);
  EXPECT_TRUE(m->raw.empty());
  auto p = s.yk->GetProtectedMetadata(CardEmulator::kDefaultPIN);
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_TRUE(p->management_key.empty());
  Error none = s.yk->StoredManagementKey(CardEmulator::kDefaultPIN).error();
  EXPECT_TRUE(none == ErrManagementKeyNotStored());
  EXPECT_EQ(none.Text(), "no stored management key available");
}

TEST(MetadataCardTest, ReadFailures) {
  EmulatedSession s(std::make_shared<CardEmulator>());
  s.card->objects[kObjectMetadata] = {0x80, 0x03, 0x81, 0x02, 0x00};
  EXPECT_THAT(s.yk->GetMetadata().error().Text(), ::testing::StartsWith("unmarshal metadata: "));
  s.card->objects[kObjectProtectedMetadata] = {0x80, 0x00};
  EXPECT_EQ(s.yk->GetProtectedMetadata(CardEmulator::kDefaultPIN).error().Text(),
            "unmarshal protected metadata: expected tag: 0x88");
  Error wrong = s.yk->GetProtectedMetadata("000000").error();
  EXPECT_EQ(wrong.Text(),
            "authenticating with pin: verify pin: verification failed (2 retries remaining)");
  EXPECT_EQ(As<pcsc::AuthErr>(wrong)->retries(), 2);
  EXPECT_EQ(s.yk->StoredManagementKey("000000").error().Text(),
            "unable to get protected metadata: authenticating with pin: verify pin: verification "
            "failed (1 retry remaining)");
  s.card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
    if (c.instruction == 0xCB) return Bytes{0x6A, 0x88};
    return std::nullopt;
  };
  EXPECT_EQ(s.yk->GetMetadata().error().Text(),
            "command failed: smart card error 6a88: referenced data or reference data not found");
}

TEST(MetadataCardTest, StoreAndReadManagementKey) {
  for (uint8_t minor : {2, 7}) {
    auto card = std::make_shared<CardEmulator>(5, minor, 0);
    EmulatedSession s(card);
    ProtectedMetadata p;
    p.management_key = Bytes(24, 0x5A);
    // The write authenticates itself; the metadata write relies on it.
    ASSERT_FALSE(s.yk->SetProtectedMetadata(DefaultKey(), p));
    Metadata m;
    m.flags = kFlagManagementKeyStored;
    ASSERT_FALSE(s.yk->SetMetadata(m));
    EXPECT_EQ(s.card->objects[kObjectMetadata], (Bytes{0x80, 0x03, 0x81, 0x01, 0x02}));

    auto key = s.yk->StoredManagementKey(CardEmulator::kDefaultPIN);
    ASSERT_TRUE(key.ok()) << key.error();
    EXPECT_EQ(key->key, Bytes(24, 0x5A));
    EXPECT_EQ(key->algo.String(), "TDES");
    EXPECT_EQ(key->touch_policy, 1);
    EXPECT_EQ(s.Count(0xF7), minor >= 3 ? 1 : 0);
    EXPECT_EQ(s.yk->GetMetadata()->flags, 2);
  }
  // Without an earlier authentication the card refuses the metadata write.
  EmulatedSession fresh(std::make_shared<CardEmulator>());
  EXPECT_EQ(fresh.yk->SetMetadata(Metadata{}).Text(),
            "command failed: smart card error 6982: security status not satisfied");
  ManagementKey wrong = DefaultKey();
  wrong.key[0] ^= 0x80;
  EXPECT_THAT(fresh.yk->SetProtectedMetadata(wrong, ProtectedMetadata{}).Text(),
              ::testing::StartsWith("authenticating with key: "));
}

// The card operations a management-key rotation needs when storing the new key
// fails: the new key (still in memory) authenticates setting the old one back.
TEST(MetadataCardTest, FailedStoreCanRollBack) {
  EmulatedSession s(std::make_shared<CardEmulator>());
  ManagementKey next = *DefaultKey().Generate();
  ASSERT_FALSE(s.yk->SetManagementKey(DefaultKey(), next));
  s.card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
    if (c.instruction == 0xDB && c.data[4] == 0x09) return Bytes{0x6A, 0x84};
    return std::nullopt;
  };
  ProtectedMetadata p;
  p.management_key = next.key;
  EXPECT_EQ(s.yk->SetProtectedMetadata(next, p).Text(),
            "command failed: smart card error 6a84: not enough memory");
  ASSERT_FALSE(s.yk->SetManagementKey(next, DefaultKey()));
  EXPECT_FALSE(s.yk->CheckManagementKey(DefaultKey()));
  EXPECT_EQ(s.card->management_key.key, FactoryDefaultManagementKey());
  EXPECT_EQ(s.stats->begins, s.stats->ends);
}

}  // namespace
}  // namespace tq::fedcreds::piv
