#include "fedcreds/pcsc/transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

namespace tq::fedcreds::pcsc {
namespace {

using lib::errors::As;
using ::testing::ElementsAre;

// Answers requests from a script and records them.
class ScriptedLink : public Link {
 public:
  std::vector<Bytes> requests;
  std::deque<Result<Bytes>> answers;

  Result<Bytes> Exchange(std::span<const uint8_t> request) override {
    requests.emplace_back(request.begin(), request.end());
    if (answers.empty()) return Bytes{0x90, 0x00};
    auto next = answers.front();
    answers.pop_front();
    return next;
  }
};

Bytes Filled(size_t n) {
  Bytes data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i);
  return data;
}

TEST(TransmitTest, PiecesForDataLengths) {
  struct Case {
    size_t n;
    std::vector<size_t> piece_sizes;
  } cases[] = {{0, {5}}, {1, {6}}, {255, {260}}, {256, {260, 6}}, {600, {260, 260, 95}}};
  for (const auto& c : cases) {
    ScriptedLink link;
    APDU apdu{0xDB, 0x3F, 0xFF, Filled(c.n)};
    ASSERT_TRUE(TransmitOver(link, apdu).ok());
    ASSERT_EQ(link.requests.size(), c.piece_sizes.size()) << c.n;
    size_t offset = 0;
    for (size_t i = 0; i < link.requests.size(); ++i) {
      const Bytes& req = link.requests[i];
      bool last = i + 1 == link.requests.size();
      ASSERT_EQ(req.size(), c.piece_sizes[i]);
      EXPECT_EQ(req[0], last ? 0x00 : 0x10);
      EXPECT_EQ(req[1], 0xDB);
      EXPECT_EQ(req[2], 0x3F);
      EXPECT_EQ(req[3], 0xFF);
      EXPECT_EQ(req[4], req.size() - 5);
      EXPECT_TRUE(std::equal(req.begin() + 5, req.end(), apdu.data.begin() + offset));
      offset += req.size() - 5;
    }
    EXPECT_EQ(offset, c.n);
  }
}

TEST(TransmitTest, EmptyCommandIsFiveBytes) {
  ScriptedLink link;
  ASSERT_TRUE(TransmitOver(link, APDU{0xFD, 0, 0, {}}).ok());
  EXPECT_THAT(link.requests[0], ElementsAre(0x00, 0xFD, 0x00, 0x00, 0x00));
}

TEST(TransmitTest, GetResponseConcatenatesData) {
  ScriptedLink link;
  link.answers = {Bytes{1, 2, 3, 0x61, 0x10}, Bytes{4, 5, 0x90, 0x00}};
  auto data = TransmitOver(link, APDU{0xCB, 0x3F, 0xFF, {0x5C, 0x01, 0x7E}});
  ASSERT_TRUE(data.ok()) << data.error();
  EXPECT_THAT(*data, ElementsAre(1, 2, 3, 4, 5));
  ASSERT_EQ(link.requests.size(), 2u);
  EXPECT_THAT(link.requests[1], ElementsAre(0x00, 0xC0, 0x00, 0x00, 0x00));
}

TEST(TransmitTest, ChainedPieceDataIsKeptAndItsMoreFlagIgnored) {
  ScriptedLink link;
  link.answers = {Bytes{7, 0x61, 0x01}, Bytes{8, 0x90, 0x00}};
  auto data = TransmitOver(link, APDU{0x87, 0x07, 0x9A, Filled(300)});
  ASSERT_TRUE(data.ok()) << data.error();
  EXPECT_THAT(*data, ElementsAre(7, 8));
  EXPECT_EQ(link.requests.size(), 2u);
}

TEST(TransmitTest, ErrorTexts) {
  {
    ScriptedLink link;
    link.answers = {Bytes{0x01}};
    EXPECT_EQ(TransmitOver(link, APDU{}).error().Text(), "scard response too short: 1");
  }
  {
    ScriptedLink link;
    link.answers = {Result<Bytes>(ErrorFromCode(0x80100069))};
    EXPECT_EQ(TransmitOver(link, APDU{}).error().Text(),
              "transmitting request: err code 0x80100069: the smart card has been removed, so "
              "further communication is not possible");
  }
  {
    ScriptedLink link;
    link.answers = {Bytes{0x6A, 0x80}};
    EXPECT_EQ(TransmitOver(link, APDU{0xDB, 0, 0, Filled(256)}).error().Text(),
              "transmitting initial chunk smart card error 6a80: incorrect parameter in command "
              "data field");
  }
  {
    ScriptedLink link;
    link.answers = {Bytes{0x61, 0x00}, Bytes{0x63, 0xC1}};
    Error err = TransmitOver(link, APDU{}).error();
    EXPECT_EQ(err.Text(), "reading further response: verification failed (1 retry remaining)");
    EXPECT_NE(As<AuthErr>(err), nullptr);
  }
  {
    ScriptedLink link;
    link.answers = {Bytes{0x63, 0xC2}};
    Error err = TransmitOver(link, APDU{}).error();
    EXPECT_EQ(err.Text(), "verification failed (2 retries remaining)");
  }
}

TEST(MultiStringTest, Splits) {
  const char two[] = {'A', 0, 'B', 0, 0};
  EXPECT_THAT(ParseMultiString(two), ElementsAre("A", "B"));
  const char names[] = "Test YubiKey 00 00\0Other 01 00\0";  // + implicit NUL
  EXPECT_THAT(ParseMultiString(std::span<const char>(names, sizeof names)),
              ElementsAre("Test YubiKey 00 00", "Other 01 00"));
  const char unterminated[] = {'A', 0, 'B'};
  EXPECT_THAT(ParseMultiString(unterminated), ElementsAre("A"));
  EXPECT_TRUE(ParseMultiString({}).empty());
}

}  // namespace
}  // namespace tq::fedcreds::pcsc
