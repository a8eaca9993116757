#include "fedcreds/piv/yubikey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fedcreds/piv/testing/session.h"

namespace tq::fedcreds::piv {
namespace {

using lib::errors::As;
using testing::CardEmulator;
using testing::DefaultKey;
using ::testing::ElementsAre;
using testing::EmulatedSession;

std::shared_ptr<CardEmulator> Card(uint8_t major = 5, uint8_t minor = 7, uint8_t patch = 1) {
  return std::make_shared<CardEmulator>(major, minor, patch);
}

// Random bytes counting up from `seed`, so tests see the same PINs each run.
RandSource CountingRand(uint8_t seed = 0) {
  auto next = std::make_shared<uint8_t>(seed);
  return [next](std::span<uint8_t> out) -> Error {
    for (auto& b : out) b = (*next)++;
    return {};
  };
}

TEST(OpenTest, SelectsAndReadsVersion) {
  EmulatedSession s(Card(5, 2, 7));
  ASSERT_TRUE(s.yk) << s.error;
  EXPECT_EQ(s.yk->Version(), (Version{5, 2, 7}));
  EXPECT_EQ(s.yk->Version().String(), "5.2.7");
  ASSERT_EQ(s.card->requests.size(), 2u);
  EXPECT_THAT(s.card->requests[0],
              ElementsAre(0x00, 0xA4, 0x04, 0x00, 0x05, 0xA0, 0x00, 0x00, 0x03, 0x08));
  EXPECT_THAT(s.card->requests[1], ElementsAre(0x00, 0xFD, 0x00, 0x00, 0x00));
  EXPECT_EQ(s.stats->begins, s.stats->ends);
  EXPECT_FALSE(s.yk->Close());
  EXPECT_EQ(s.stats->disconnects, 1);
  EXPECT_EQ(s.stats->releases, 1);
}

TEST(OpenTest, FailuresCloseWhatWasOpened) {
  {
    auto card = Card();
    card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
      if (c.instruction == 0xA4) return Bytes{0x6A, 0x82};
      return std::nullopt;
    };
    EmulatedSession s(card);
    EXPECT_EQ(s.error.Text(),
              "selecting piv applet: command failed: data object or application not found");
    EXPECT_EQ(s.stats->disconnects, 1);
    EXPECT_EQ(s.stats->releases, 1);
  }
  {
    auto card = Card();
    card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
      if (c.instruction == 0xFD) return Bytes{5, 7, 0x90, 0x00};
      return std::nullopt;
    };
    EmulatedSession s(card);
    EXPECT_EQ(s.error.Text(), "getting yubikey version: expected response to have 3 bytes, got: 2");
    EXPECT_EQ(s.stats->disconnects, 1);
    EXPECT_EQ(s.stats->releases, 1);
  }
  {
    auto stats = std::make_shared<testing::EmulatorStats>();
    Opener opener;
    opener.new_client = [&]() -> Result<std::unique_ptr<pcsc::Client>> {
      return testing::NewEmulatorClient(Card(), {"other"}, stats);
    };
    auto r = Open("Test YubiKey", opener);
    EXPECT_EQ(r.error().Text(),
              "connecting to smart card: err code 0x80100009: the specified reader name is not "
              "recognized");
    EXPECT_EQ(stats->releases, 1);
  }
  {
    Opener opener;
    opener.new_client = []() -> Result<std::unique_ptr<pcsc::Client>> {
      return pcsc::ErrorFromCode(0x8010001D);
    };
    EXPECT_EQ(Open("x", opener).error().Text(),
              "connecting to smart card daemon: err code 0x8010001d: the Smart card resource "
              "manager is not running");
    EXPECT_EQ(Cards(opener).error().Text(),
              "connecting to pscs: err code 0x8010001d: the Smart card resource manager is not "
              "running");
  }
}

TEST(SerialTest, BothFirmwarePaths) {
  {
    EmulatedSession s(Card(5, 4, 3));
    s.Clear();
    EXPECT_EQ(*s.yk->Serial(), 10203040u);
    EXPECT_THAT(s.card->requests, ElementsAre(ElementsAre(0x00, 0xF8, 0x00, 0x00, 0x00)));
  }
  {
    EmulatedSession s(Card(4, 3, 5));
    s.Clear();
    EXPECT_EQ(*s.yk->Serial(), 10203040u);
    ASSERT_EQ(s.card->requests.size(), 3u);
    EXPECT_THAT(s.card->requests[0], ElementsAre(0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00,
                                                 0x05, 0x27, 0x20, 0x01, 0x01));
    EXPECT_THAT(s.card->requests[1], ElementsAre(0x00, 0x01, 0x10, 0x00, 0x00));
    EXPECT_THAT(s.card->requests[2],
                ElementsAre(0x00, 0xA4, 0x04, 0x00, 0x05, 0xA0, 0x00, 0x00, 0x03, 0x08));
  }
  {
    // The PIV application is selected again after a failing read.
    auto card = Card(4, 3, 5);
    card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
      if (c.instruction == 0x01) return Bytes{0x6D, 0x00};
      return std::nullopt;
    };
    EmulatedSession s(card);
    s.Clear();
    EXPECT_EQ(s.yk->Serial().error().Text(), "smart card command: smart card error 6d00");
    EXPECT_EQ(s.Count(0xA4), 2);
    EXPECT_EQ(s.card->commands.back().data, internal::kPIVAID);
  }
  {
    auto card = Card();
    card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
      if (c.instruction == 0xF8) return Bytes{1, 2, 3, 0x90, 0x00};
      return std::nullopt;
    };
    EmulatedSession s(card);
    EXPECT_EQ(s.yk->Serial().error().Text(), "expected 4 byte serial number, got 3");
  }
}

TEST(PinTest, EncodingAndVerification) {
  EmulatedSession s(Card());
  s.Clear();
  ASSERT_FALSE(s.yk->AuthPIN("907281"));
  EXPECT_THAT(s.card->requests[0],
              ElementsAre(0x00, 0x20, 0x00, 0x80, 0x08, '9', '0', '7', '2', '8', '1', 0xFF, 0xFF));
  s.Clear();
  EXPECT_EQ(s.yk->AuthPIN("123456789").Text(), "pin longer than 8 bytes");
  EXPECT_EQ(s.yk->AuthPIN("").Text(), "pin cannot be empty");
  EXPECT_TRUE(s.card->requests.empty());

  Error wrong = s.yk->AuthPIN("000000");
  EXPECT_EQ(wrong.Text(), "verify pin: verification failed (2 retries remaining)");
  auto auth = As<pcsc::AuthErr>(wrong);
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(auth->retries(), 2);
  EXPECT_EQ(*s.yk->Retries(), 2);
  EXPECT_EQ(s.yk->AuthPIN("000000").Text(), "verify pin: verification failed (1 retry remaining)");
  ASSERT_FALSE(s.yk->AuthPIN("907281"));
  EXPECT_EQ(s.yk->Retries().error().Text(), "expected error code from empty pin");
  EXPECT_FALSE(s.yk->LoginNeeded());
}

TEST(PinTest, ChangeUnblockAndPuk) {
  EmulatedSession s(Card());
  EXPECT_EQ(s.yk->SetPIN("907281", "").Text(), "encoding new pin: pin cannot be empty");
  EXPECT_EQ(s.yk->SetPIN("", "12345678").Text(), "encoding old pin: pin cannot be empty");
  EXPECT_EQ(s.yk->Unblock("123456789", "1").Text(), "encoding puk: pin longer than 8 bytes");
  EXPECT_EQ(s.yk->SetPUK("59083172", "123456789").Text(),
            "encoding new puk: pin longer than 8 bytes");
  s.Clear();
  ASSERT_FALSE(s.yk->SetPIN("907281", "11223344"));
  EXPECT_THAT(s.card->requests[0],
              ElementsAre(0x00, 0x24, 0x00, 0x80, 0x10, '9', '0', '7', '2', '8', '1', 0xFF, 0xFF,
                          '1', '1', '2', '2', '3', '3', '4', '4'));
  EXPECT_EQ(s.card->pin, "11223344");

  Error wrong_puk = s.yk->SetPUK("00000000", "87654321");
  EXPECT_EQ(wrong_puk.Text(), "verification failed (2 retries remaining)");
  ASSERT_FALSE(s.yk->SetPUK("59083172", "87654321"));
  EXPECT_EQ(s.card->requests.back()[3], 0x81);

  for (int i = 0; i < 3; ++i) s.yk->AuthPIN("99999999");
  // 69 83 (blocked) reads as no tries left.
  EXPECT_EQ(s.yk->AuthPIN("11223344").Text(),
            "verify pin: verification failed (0 retries remaining)");
  s.Clear();
  ASSERT_FALSE(s.yk->Unblock("87654321", "55667788"));
  EXPECT_EQ(s.card->requests[0][1], 0x2C);
  EXPECT_FALSE(s.yk->AuthPIN("55667788"));
}

TEST(ResetTest, BlocksPinAndPukThenResets) {
  auto card = Card();
  card->pin = "11111111";
  card->puk = "22222222";
  card->objects[0x5FC105] = Bytes{0x70, 0x00};
  EmulatedSession s(card, CountingRand());
  ASSERT_FALSE(s.yk->Reset());
  EXPECT_EQ(s.card->pin, CardEmulator::kDefaultPIN);
  EXPECT_TRUE(s.card->objects.empty());
  EXPECT_EQ(s.Count(0xFB), 1);
  EXPECT_EQ(s.stats->begins, s.stats->ends);

  // The loops end on 63 C0 even when the card started with fewer tries.
  auto card2 = Card();
  card2->pin_retries = 1;
  card2->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
    if (c.instruction == 0xFB) return Bytes{0x6A, 0x80};
    return std::nullopt;
  };
  EmulatedSession s2(card2);
  EXPECT_EQ(s2.yk->Reset().Text(),
            "reseting yubikey: smart card error 6a80: incorrect parameter in command data field");
}

TEST(ResetTest, RandomPinAcceptedIsAnError) {
  auto card = Card();
  card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
    if (c.instruction == 0x20) return Bytes{0x90, 0x00};
    return std::nullopt;
  };
  EmulatedSession s(card);
  EXPECT_EQ(s.yk->Reset().Text(), "expected error with random pin");
  card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
    if (c.instruction == 0x20) return Bytes{0x6A, 0x80};
    return std::nullopt;
  };
  EXPECT_EQ(s.yk->Reset().Text(),
            "blocking pin: verify pin: smart card error 6a80: incorrect parameter in command data "
            "field");
}

struct AuthCase {
  uint8_t algo;
  size_t key_len;
};

TEST(ManagementKeyAuthTest, TdesAndAes) {
  for (AuthCase c : {AuthCase{3, 24}, AuthCase{8, 16}, AuthCase{10, 24}, AuthCase{12, 32}}) {
    auto card = Card();
    card->management_key.algo = c.algo;
    card->management_key.key = Bytes(c.key_len, 0x42);
    EmulatedSession s(card);
    ManagementKey key;
    key.algo = c.algo;
    key.key = Bytes(c.key_len, 0x42);
    s.Clear();
    ASSERT_FALSE(s.yk->CheckManagementKey(key)) << int(c.algo);
    EXPECT_TRUE(s.card->authenticated);
    size_t n = c.algo == 3 ? 8 : 16;
    ASSERT_EQ(s.card->requests.size(), 2u);
    EXPECT_THAT(s.card->requests[0],
                ElementsAre(0x00, 0x87, c.algo, 0x9B, 0x04, 0x7C, 0x02, 0x80, 0x00));
    const Bytes& second = s.card->requests[1];
    EXPECT_EQ(second.size(), 5 + 2 * n + 6);
    EXPECT_THAT(Bytes(second.begin() + 5, second.begin() + 9),
                ElementsAre(0x7C, 2 * n + 4, 0x80, n));

    key.key[0] ^= 0x80;  // not a parity bit of DES
    EXPECT_EQ(s.yk->CheckManagementKey(key).Text(),
              "auth challenge: smart card error 6982: security status not satisfied");
  }
}

TEST(ManagementKeyAuthTest, Failures) {
  EmulatedSession s(Card());
  ManagementKey short_key = DefaultKey();
  short_key.key.resize(16);
  EXPECT_EQ(s.yk->CheckManagementKey(short_key).Text(),
            "creating triple des block cipher: crypto/des: invalid key size 16");

  struct Case {
    Bytes witness, response;
    const char* text;
  } cases[] = {
      {{0x7C, 0x0A, 0x80, 0x08, 1, 2, 3, 0x90, 0x00},
       {},
       "challenge didn't return enough bytes: 7"},
      {{0x7C, 0x0A, 0x81, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00},
       {},
       "invalid authentication object header: 7c0a8108"},
      {{0x7C, 0x0A, 0x80, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00},
       {0x7C, 0x0A, 0x82, 0x08, 1, 2, 0x90, 0x00},
       "challenge response didn't return enough bytes: 6"},
      {{0x7C, 0x0A, 0x80, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00},
       {0x7C, 0x0A, 0x80, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00},
       "response invalid authentication object header: 7c0a8008"},
      {{0x7C, 0x0A, 0x80, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00},
       {0x7C, 0x0A, 0x82, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x90, 0x00},
       "challenge failed"},
      {{0x69, 0x82},
       {},
       "get auth challenge: smart card error 6982: security status not satisfied"},
  };
  for (const auto& c : cases) {
    s.card->intercept = [&c](const pcsc::APDU& cmd) -> std::optional<Bytes> {
      if (cmd.instruction != 0x87) return std::nullopt;
      return cmd.data.size() == 4 ? c.witness : c.response;
    };
    EXPECT_EQ(s.yk->CheckManagementKey(DefaultKey()).Text(), c.text);
  }
}

TEST(ManagementKeyTest, FirmwareGates) {
  {
    EmulatedSession s(Card(5, 2, 7));
    s.Clear();
    EXPECT_EQ(*s.yk->GetManagementKeyAlgo(), ManagementKeyAlgo(ManagementKeyAlgo::kTDES));
    auto def = s.yk->DefaultManagementKey();
    ASSERT_TRUE(def.ok());
    EXPECT_EQ(def->touch_policy, 1);
    EXPECT_EQ(def->key, FactoryDefaultManagementKey());
    EXPECT_TRUE(s.card->requests.empty());

    ManagementKey aes;
    aes.algo = ManagementKeyAlgo::kAES128;
    aes.key = Bytes(16, 1);
    Error err = s.yk->SetManagementKey(DefaultKey(), aes);
    EXPECT_EQ(err.Text(),
              "unable to use AES128 key algo: required 5.4.0 version, but used yubikey of version "
              "5.2.7");
    auto verr = As<VersionErr>(err);
    ASSERT_NE(verr, nullptr);
    EXPECT_EQ(verr->cur_version(), "5.2.7");
    EXPECT_EQ(verr->min_version(), "5.4.0");
  }
  {
    auto card = Card(5, 7, 0);
    card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
      if (c.instruction == 0xF7) return Bytes{0x01, 0x01, 0x0A, 0x02, 0x02, 0x01, 0x03, 0x90, 0x00};
      return std::nullopt;
    };
    EmulatedSession s(card);
    s.Clear();
    auto def = s.yk->DefaultManagementKey();
    ASSERT_TRUE(def.ok()) << def.error();
    EXPECT_EQ(def->algo.String(), "AES192");
    EXPECT_EQ(def->touch_policy, 2);
    EXPECT_THAT(s.card->requests[0], ElementsAre(0x00, 0xF7, 0x00, 0x9B, 0x00));
    EXPECT_EQ(s.yk->GetManagementKeyAlgo()->String(), "AES192");
  }
}

TEST(ManagementKeyTest, MetadataParseErrors) {
  struct Case {
    Bytes answer;
    const char* text;
  } cases[] = {
      {{0x01, 0x01, 0x06, 0x90, 0x00}, "unable to parse algo: unsupported key algo: 06"},
      {{0x02, 0x01, 0x01, 0x90, 0x00}, "expected 2 bytes from key policy, got: 1"},
      {{0x02, 0x02, 0x01, 0x04, 0x90, 0x00}, "unrecognized touch policy: 0x4"},
      {{0x01, 0x05, 0x90, 0x00}, ""},  // truncated element: a reader error
      {{0x6A, 0x88},
       "command failed: smart card error 6a88: referenced data or reference data not found"},
  };
  for (const auto& c : cases) {
    auto card = Card();
    card->intercept = [&c](const pcsc::APDU& cmd) -> std::optional<Bytes> {
      if (cmd.instruction == 0xF7) return c.answer;
      return std::nullopt;
    };
    EmulatedSession s(card);
    auto r = s.yk->DefaultManagementKey();
    ASSERT_FALSE(r.ok());
    if (*c.text != 0) {
      EXPECT_EQ(r.error().Text(), c.text);
    } else {
      EXPECT_THAT(r.error().Text(), ::testing::StartsWith("unmarshal failed: "));
    }
  }
  // Unknown tags are skipped; absent tags leave zero values.
  auto card = Card();
  card->intercept = [](const pcsc::APDU& cmd) -> std::optional<Bytes> {
    if (cmd.instruction == 0xF7) return Bytes{0x05, 0x01, 0x00, 0x90, 0x00};
    return std::nullopt;
  };
  EmulatedSession s(card);
  auto key = s.yk->DefaultManagementKey();
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key->algo.Byte(), 0);
  EXPECT_EQ(key->touch_policy, 0);
}

TEST(ManagementKeyTest, SetManagementKey) {
  EmulatedSession s(Card(5, 7, 1));
  ManagementKey next;
  next.algo = ManagementKeyAlgo::kAES256;
  next.touch_policy = 2;
  next.key = Bytes(31, 9);
  EXPECT_EQ(s.yk->SetManagementKey(DefaultKey(), next).Text(),
            "invalid key: expected 32 bytes but got 31");
  next.key.push_back(9);

  ManagementKey wrong = DefaultKey();
  wrong.key[5] ^= 0xFF;
  EXPECT_THAT(s.yk->SetManagementKey(wrong, next).Text(),
              ::testing::StartsWith("authenticating with old key: auth challenge: "));

  s.Clear();
  ASSERT_FALSE(s.yk->SetManagementKey(DefaultKey(), next));
  const pcsc::APDU& set = s.card->commands.back();
  EXPECT_EQ(set.instruction, 0xFF);
  EXPECT_EQ(set.param1, 0xFF);
  EXPECT_EQ(set.param2, 0xFE);
  EXPECT_THAT(Bytes(set.data.begin(), set.data.begin() + 3), ElementsAre(0x0C, 0x9B, 0x20));
  EXPECT_FALSE(s.yk->CheckManagementKey(next));
  EXPECT_TRUE(s.yk->CheckManagementKey(DefaultKey()));
  auto def = s.yk->DefaultManagementKey();
  EXPECT_EQ(def->algo.String(), "AES256");
  EXPECT_EQ(def->touch_policy, 2);

  // Back to TDES without touch: P2 0xFF.
  ASSERT_FALSE(s.yk->SetManagementKey(next, DefaultKey()));
  EXPECT_EQ(s.card->commands.back().param2, 0xFF);
}

}  // namespace
}  // namespace tq::fedcreds::piv
