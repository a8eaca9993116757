#include "lib/mask/masker.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "schema/pool.h"

namespace tq::lib::mask {
namespace {

namespace pb = google::protobuf;

// The zoo's public-style messages take their forms from rows, as the public schema does.
constexpr TableRow kZooRows[] = {
    {"tq.maskzoo.Table", "hidden", "hidden", "", "zoo:1"},
    {"tq.maskzoo.Table", "hidden_bytes", "hidden", "", "zoo:2"},
    {"tq.maskzoo.Table", "hidden_list", "hidden", "", "zoo:3"},
    {"tq.maskzoo.Table", "always", "always-hidden", "", "zoo:4"},
    {"tq.maskzoo.Table", "always_list", "always-hidden", "", "zoo:5"},
    {"tq.maskzoo.Table", "crc", "crc", "", "zoo:6"},
    {"tq.maskzoo.Table", "iam_token", "iam", "iam-token", "zoo:7"},
    {"tq.maskzoo.Table", "iam_cookie", "iam", "iam-cookie", "zoo:8"},
    {"tq.maskzoo.Table", "refresh_token", "iam", "refresh-token", "zoo:9"},
    {"tq.maskzoo.Table", "session_token", "iam", "session-token", "zoo:10"},
    {"tq.maskzoo.Table", "jwt", "jwt", "", "zoo:11"},
    {"tq.maskzoo.Table", "abstract_token", "abstract-token", "", "zoo:12"},
    {"tq.maskzoo.Table", "client_secret", "client-secret", "", "zoo:13"},
    {"tq.maskzoo.Table", "cleared_int", "cleared", "", "zoo:14"},
    {"tq.maskzoo.Table", "cleared_string", "cleared", "", "zoo:15"},
    {"tq.maskzoo.Table", "cleared_message", "cleared", "", "zoo:16"},
    {"tq.maskzoo.Table", "cleared_list", "cleared", "", "zoo:17"},
    {"tq.maskzoo.Table", "optional_hidden", "hidden", "", "zoo:18"},
    {"tq.maskzoo.Table", "optional_always", "always-hidden", "", "zoo:19"},
    {"tq.maskzoo.Table", "member_always", "always-hidden", "", "zoo:20"},
    {"tq.maskzoo.Table", "member_hidden", "hidden", "", "zoo:21"},
    {"tq.maskzoo.Table", "number_hidden", "hidden", "", "zoo:22"},
};

const Masker& Zoo() {
  static const Masker* masker = new Masker(kZooRows);
  return *masker;
}

std::unique_ptr<pb::Message> Parse(std::string_view type, std::string_view text) {
  std::unique_ptr<pb::Message> m = schema::NewMessage(type);
  if (m == nullptr) {
    ADD_FAILURE() << "no type " << type;
    return nullptr;
  }
  EXPECT_TRUE(pb::TextFormat::ParseFromString(std::string(text), m.get())) << text;
  return m;
}

struct Case {
  std::string_view type;
  std::string in, want;
};

void ExpectMasked(const Masker& masker, const Case& c) {
  std::unique_ptr<pb::Message> m = Parse(c.type, c.in);
  std::unique_ptr<pb::Message> want = Parse(c.type, c.want);
  ASSERT_TRUE(m && want);
  masker.HideSensitive(m.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*m, *want))
      << c.type << " {" << c.in << "}\n got:  " << m->ShortDebugString()
      << "\n want: " << want->ShortDebugString();
}

const std::string k31(31, 'e');
const std::string k32(32, 'x');  // CRC-32C ADDCFE07
const std::string k69(69, 's');
const std::string k70 = "0123456789abcdef" + std::string(54, 's');

TEST(Masker, FormsFromTableRows) {
  const Case cases[] =
      {
          // Empty values stay empty except where the form always writes.
          {"tq.maskzoo.Table", "",
           R"pb(always: "*** hidden ***" client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table", R"pb(hidden: "a" hidden_bytes: "\000\001" plain: "p")pb",
           R"pb(hidden: "*** hidden ***"
                hidden_bytes: "*** hidden ***"
                plain: "p"
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          // Lists element by element, keeping their length and empty elements.
          {"tq.maskzoo.Table", R"pb(hidden_list: [ "a", "", "b" ]
                                    always_list: [ "", "x" ])pb",
           R"pb(hidden_list: [ "*** hidden ***", "", "*** hidden ***" ]
                always_list: [ "*** hidden ***", "*** hidden ***" ]
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table", "crc: \"" + k31 + "\"", R"pb(crc: "*** hidden ***"
                                                            always: "*** hidden ***"
                                                            client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table", "crc: \"" + k32 + "\"",
           R"pb(crc: "*** Hidden. (CRC-32c: ADDCFE07) ***"
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          // Each IAM kind shows its own marker only.
          {"tq.maskzoo.Table",
           R"pb(iam_token: "q5.abc.sig"
                iam_cookie: "k5.cookie.sig"
                refresh_token: "rq5.payload.sig"
                session_token: "z5.sess.sig")pb",
           R"pb(iam_token: "q5.abc.**** (36F38B3F)"
                iam_cookie: "k5.cookie.**** (E2DB41FA)"
                refresh_token: "rq5.payload.**** (F16B33C1)"
                session_token: "z5.sess.**** (16F61EBA)"
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table",
           R"pb(iam_token: "k5.cookie.sig"
                iam_cookie: "q5.abc.sig"
                refresh_token: "q5.abc.sig"
                session_token: "z5.sess")pb",
           R"pb(iam_token: "*** hidden ***"
                iam_cookie: "*** hidden ***"
                refresh_token: "*** hidden ***"
                session_token: "*** hidden ***"
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table",
           "jwt: \"header.payload.signature\" abstract_token: \"abc\" client_secret: \"" + k70 +
               "\"",
           R"pb(jwt: "header.payload.**** (9AEC5A09)"
                abstract_token: "364B3FB7"
                client_secret: "0123456789abcdef***"
                always: "*** hidden ***")pb"},
          {"tq.maskzoo.Table", "client_secret: \"" + k69 + "\"",
           R"pb(client_secret: "*** hidden ***" always: "*** hidden ***")pb"},
          // Cleared: numbers, strings, messages and lists back to their zero values.
          {"tq.maskzoo.Table", R"pb(cleared_int: 42
                                    cleared_string: "x"
                                    cleared_message { note: "n" }
                                    cleared_list: [ 1, 2 ])pb",
           R"pb(always: "*** hidden ***" client_secret: "*** hidden ***")pb"},
          // Optional fields and oneof members: set ones are masked, unset ones stay unset.
          {"tq.maskzoo.Table", R"pb(optional_hidden: "" optional_always: "")pb",
           R"pb(optional_hidden: ""
                optional_always: "*** hidden ***"
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table", R"pb(optional_hidden: "x")pb",
           R"pb(optional_hidden: "*** hidden ***"
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table", R"pb(member_always: "")pb",
           R"pb(member_always: "*** hidden ***"
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table", R"pb(member_hidden: "")pb",
           R"pb(member_hidden: "" always: "*** hidden ***" client_secret: "*** hidden ***")pb"},
          {"tq.maskzoo.Table", R"pb(member_plain { name: "n" })pb",
           R"pb(member_plain { name: "n" }
                always: "*** hidden ***"
                client_secret: "*** hidden ***")pb"},
          // A text form on a number hides the number.
          {"tq.maskzoo.Table", "number_hidden: 7", R"pb(always: "*** hidden ***"
                                                        client_secret: "*** hidden ***")pb"},
      };
  for (const Case& c : cases) ExpectMasked(Zoo(), c);
}

TEST(Masker, FormsFromPrivateOptions) {
  const Case cases[] = {
      // Empty: only the always-hidden kinds and the client secret write.
      {"tq.maskzoo.Private", "",
       R"pb(tessaly_oauth_token: "*** hidden ***"
            cookie_header: "*** hidden ***"
            client_secret: "*** hidden ***")pb"},
      {"tq.maskzoo.Private",
       "plain_sensitive: \"x\" crc: \"" + k32 +
           "\" iam_token: \"q5.abc.sig\" removed: 5 "
           "iam_cookie: \"k5.cookie.sig\" refresh_token: \"rq5.payload.sig\" "
           "jwt: \"h..s\" session_token: \"z5.sess.sig\" abstract_token: \"a..b.c\" "
           "client_secret: \"" +
           k70 + "\" secret_bytes: \"b\"",
       R"pb(plain_sensitive: "*** hidden ***"
            crc: "*** Hidden. (CRC-32c: ADDCFE07) ***"
            iam_token: "q5.abc.**** (36F38B3F)"
            iam_cookie: "k5.cookie.**** (E2DB41FA)"
            refresh_token: "rq5.payload.**** (F16B33C1)"
            jwt: "h..**** (239C86FA)"
            session_token: "z5.sess.**** (16F61EBA)"
            abstract_token: "a.b.**** (08EED81A)"
            client_secret: "0123456789abcdef***"
            secret_bytes: "*** hidden ***"
            tessaly_oauth_token: "*** hidden ***"
            cookie_header: "*** hidden ***")pb"},
      {"tq.maskzoo.Private",
       R"pb(set_cookie_header: [ "a=b", "" ]
            abstract_token: "abc"
            iam_token: "q5.abc"
            tessaly_oauth_token: "tok"
            cookie_header: "c=d")pb",
       R"pb(set_cookie_header: [ "*** hidden ***", "*** hidden ***" ]
            abstract_token: "364B3FB7"
            iam_token: "*** hidden ***"
            tessaly_oauth_token: "*** hidden ***"
            cookie_header: "*** hidden ***"
            client_secret: "*** hidden ***")pb"},
      // sensitive = false is no mark; a type without `sensitive` still is one.
      {"tq.maskzoo.Private", R"pb(not_sensitive: "x" typed_only: "short")pb",
       R"pb(not_sensitive: "x"
            typed_only: "*** hidden ***"
            tessaly_oauth_token: "*** hidden ***"
            cookie_header: "*** hidden ***"
            client_secret: "*** hidden ***")pb"},
      // A marked message field takes its type's masker, if it has one.
      {"tq.maskzoo.Private", R"pb(marked_inners { secret: "s" note: "n" }
                                  marked_plain { name: "n" })pb",
       R"pb(marked_inners { secret: "*** hidden ***" note: "n" }
            marked_plain { name: "n" }
            tessaly_oauth_token: "*** hidden ***"
            cookie_header: "*** hidden ***"
            client_secret: "*** hidden ***")pb"},
  };
  for (const Case& c : cases) ExpectMasked(Zoo(), c);
}

TEST(Masker, NestedFields) {
  const Case cases[] = {
      {"tq.maskzoo.Holder",
       R"pb(single { secret: "s" note: "n" }
            list { secret: "a" }
            list {}
            list { secret: "b" }
            by_name {
              key: "k"
              value { secret: "s" note: "n" }
            }
            labels { key: "k" value: "v" }
            picked { secret: "p" }
            plain {
              name: "n"
              self { name: "m" }
            })pb",
       R"pb(single { secret: "*** hidden ***" note: "n" }
            list { secret: "*** hidden ***" }
            list {}
            list { secret: "*** hidden ***" }
            by_name {
              key: "k"
              value { secret: "*** hidden ***" note: "n" }
            }
            labels { key: "k" value: "v" }
            picked { secret: "*** hidden ***" }
            plain {
              name: "n"
              self { name: "m" }
            })pb"},
      {"tq.maskzoo.Holder", R"pb(plain_pick { name: "n" })pb", R"pb(plain_pick { name: "n" })pb"},
      {"tq.maskzoo.LoopA", R"pb(b {
                                  a { b { inner { secret: "s" } } }
                                  inner { secret: "t" }
                                })pb",
       R"pb(b {
              a { b { inner { secret: "*** hidden ***" } } }
              inner { secret: "*** hidden ***" }
            })pb"},
  };
  for (const Case& c : cases) ExpectMasked(Zoo(), c);
}

TEST(Masker, HasMasker) {
  struct HasCase {
    std::string_view type;
    bool want;
  } cases[] = {
      {"tq.maskzoo.Table", true},
      {"tq.maskzoo.Private", true},
      {"tq.maskzoo.Inner", true},
      {"tq.maskzoo.Holder", true},
      {"tq.maskzoo.Plain", false},
      {"tq.maskzoo.CycleA", false},
      {"tq.maskzoo.CycleB", false},
      {"tq.maskzoo.LoopA", true},
      {"tq.maskzoo.LoopB", true},
      {"tq.maskzoo.Deep", true},
      // Types of google.* have no masker of their own, not even Any and Status.
      {"google.protobuf.Any", false},
      {"google.rpc.Status", false},
      {"google.protobuf.Struct", false},
  };
  for (const HasCase& c : cases) {
    const pb::Descriptor* d = schema::FindMessage(c.type);
    ASSERT_NE(d, nullptr) << c.type;
    EXPECT_EQ(Zoo().HasMasker(d), c.want) << c.type;
  }
  // Cached plans must not depend on which type of a cycle is asked first.
  for (std::string_view first :
       {"tq.maskzoo.LoopA", "tq.maskzoo.LoopB", "tq.maskzoo.CycleA", "tq.maskzoo.CycleB"}) {
    Masker fresh(kZooRows);
    fresh.HasMasker(schema::FindMessage(first));
    EXPECT_TRUE(fresh.HasMasker(schema::FindMessage("tq.maskzoo.LoopA"))) << first;
    EXPECT_TRUE(fresh.HasMasker(schema::FindMessage("tq.maskzoo.LoopB"))) << first;
    EXPECT_FALSE(fresh.HasMasker(schema::FindMessage("tq.maskzoo.CycleA"))) << first;
    EXPECT_FALSE(fresh.HasMasker(schema::FindMessage("tq.maskzoo.CycleB"))) << first;
  }
}

// Any fields, built by reflection so that their bytes are exactly known.
class MaskerAny : public ::testing::Test {
 protected:
  static void SetAny(pb::Message* any, std::string_view url, std::string_view value) {
    const pb::Descriptor* d = any->GetDescriptor();
    any->GetReflection()->SetString(any, d->FindFieldByName("type_url"), std::string(url));
    any->GetReflection()->SetString(any, d->FindFieldByName("value"), std::string(value));
  }
  static std::string Url(const pb::Message& any) {
    return any.GetReflection()->GetString(any, any.GetDescriptor()->FindFieldByName("type_url"));
  }
  static std::unique_ptr<pb::Message> Unpack(const pb::Message& any) {
    const pb::Reflection* r = any.GetReflection();
    const pb::Descriptor* d = any.GetDescriptor();
    return schema::UnpackAny(r->GetString(any, d->FindFieldByName("type_url")),
                             r->GetString(any, d->FindFieldByName("value")));
  }
  static std::string Bytes(std::string_view type, std::string_view text) {
    return Parse(type, text)->SerializeAsString();
  }
  pb::Message* Field(pb::Message* m, std::string_view name) {
    return m->GetReflection()->MutableMessage(
        m, m->GetDescriptor()->FindFieldByName(std::string(name)));
  }
  pb::Message* Add(pb::Message* m, std::string_view name) {
    return m->GetReflection()->AddMessage(m,
                                          m->GetDescriptor()->FindFieldByName(std::string(name)));
  }

  const std::string inner_ = Bytes("tq.maskzoo.Inner", R"pb(secret: "s" note: "n")pb");
  // Field 2 before field 1 and an unknown field 9: any re-encoding would show.
  const std::string plain_ = std::string("\x1a\x00\x0a\x01n\x48\x07", 7);
};

TEST_F(MaskerAny, MaskedTypeIsRepackedUnderTheStandardUrl) {
  for (std::string_view url :
       {"type.googleapis.com/tq.maskzoo.Inner", "example.com/x/tq.maskzoo.Inner"}) {
    std::unique_ptr<pb::Message> holder = schema::NewMessage("tq.maskzoo.Holder");
    SetAny(Field(holder.get(), "any"), url, inner_);
    Zoo().HideSensitive(holder.get());
    const pb::Message& any = *Field(holder.get(), "any");
    EXPECT_EQ(Url(any), "type.googleapis.com/tq.maskzoo.Inner");
    EXPECT_EQ(Unpack(any)->ShortDebugString(), R"pb(secret: "*** hidden ***" note: "n")pb");
  }
}

TEST_F(MaskerAny, UnmaskableAnysStayByteForByte) {
  const struct {
    std::string_view what, url;
    std::string value;
  } cases[] = {
      {"unknown type", "type.googleapis.com/no.such.Type", inner_},
      {"type without masker", "type.googleapis.com/tq.maskzoo.Plain", plain_},
      {"google type", "type.googleapis.com/google.rpc.Status",
       Bytes("google.rpc.Status", "code: 3")},
      {"bytes that do not parse", "type.googleapis.com/tq.maskzoo.Inner", "\x0a\x05s"},
      {"empty type URL", "", inner_},
  };
  for (const auto& c : cases) {
    std::unique_ptr<pb::Message> holder = schema::NewMessage("tq.maskzoo.Holder");
    SetAny(Field(holder.get(), "any"), c.url, c.value);
    SetAny(Add(holder.get(), "anys"), c.url, c.value);
    const std::string before = holder->SerializeAsString();
    Zoo().HideSensitive(holder.get());
    EXPECT_EQ(holder->SerializeAsString(), before) << c.what;
    std::unique_ptr<pb::Message> any = schema::NewMessage("google.protobuf.Any");
    SetAny(any.get(), c.url, c.value);
    EXPECT_FALSE(Zoo().HideSensitiveAny(any.get())) << c.what;
  }
}

TEST_F(MaskerAny, ListsAndStatusDetailsElementByElement) {
  std::unique_ptr<pb::Message> holder = schema::NewMessage("tq.maskzoo.Holder");
  SetAny(Add(holder.get(), "anys"), "type.googleapis.com/no.such.Type", "x");
  SetAny(Add(holder.get(), "anys"), "type.googleapis.com/tq.maskzoo.Inner", inner_);
  SetAny(Add(holder.get(), "anys"), "type.googleapis.com/tq.maskzoo.Plain", plain_);
  pb::Message* status = Field(holder.get(), "status");
  ASSERT_TRUE(pb::TextFormat::MergeFromString("code: 9 message: \"m\"", status));
  SetAny(Add(status, "details"), "type.googleapis.com/no.such.Type", "x");
  SetAny(Add(status, "details"), "type.googleapis.com/tq.maskzoo.Inner", inner_);
  SetAny(Add(status, "details"), "type.googleapis.com/tq.maskzoo.Plain", plain_);
  pb::Message* entry = Add(holder.get(), "statuses");
  SetAny(Add(Field(entry, "value"), "details"), "type.googleapis.com/tq.maskzoo.Inner", inner_);

  std::unique_ptr<pb::Message> want(holder->New());
  want->CopyFrom(*holder);
  const std::string masked_inner =
      Bytes("tq.maskzoo.Inner", R"pb(secret: "*** hidden ***" note: "n")pb");
  const pb::Reflection* r = want->GetReflection();
  auto set_value = [](pb::Message* any, const std::string& v) {
    any->GetReflection()->SetString(any, any->GetDescriptor()->FindFieldByName("value"), v);
  };
  set_value(
      r->MutableRepeatedMessage(want.get(), want->GetDescriptor()->FindFieldByName("anys"), 1),
      masked_inner);
  pb::Message* want_status = Field(want.get(), "status");
  set_value(want_status->GetReflection()->MutableRepeatedMessage(
                want_status, want_status->GetDescriptor()->FindFieldByName("details"), 1),
            masked_inner);
  pb::Message* want_entry =
      r->MutableRepeatedMessage(want.get(), want->GetDescriptor()->FindFieldByName("statuses"), 0);
  pb::Message* want_map_status = Field(want_entry, "value");
  set_value(want_map_status->GetReflection()->MutableRepeatedMessage(
                want_map_status, want_map_status->GetDescriptor()->FindFieldByName("details"), 0),
            masked_inner);

  Zoo().HideSensitive(holder.get());
  EXPECT_EQ(holder->SerializeAsString(), want->SerializeAsString()) << holder->ShortDebugString();
}

TEST_F(MaskerAny, AnysInsideAnys) {
  // Deep { secret next: Any(Deep { secret next: Any(Deep { secret }) }) }
  std::string bytes = Bytes("tq.maskzoo.Deep", R"pb(secret: "s2")pb");
  for (int level : {1, 0}) {
    std::unique_ptr<pb::Message> d =
        Parse("tq.maskzoo.Deep", "secret: \"s" + std::to_string(level) + "\"");
    SetAny(Field(d.get(), "next"), "type.googleapis.com/tq.maskzoo.Deep", bytes);
    bytes = d->SerializeAsString();
  }
  std::unique_ptr<pb::Message> top = schema::NewMessage("tq.maskzoo.Deep");
  ASSERT_TRUE(top->ParseFromString(bytes));
  Zoo().HideSensitive(top.get());
  std::vector<std::unique_ptr<pb::Message>> levels;
  levels.push_back(std::move(top));
  while (true) {
    const pb::Message& m = *levels.back();
    const pb::Descriptor* d = m.GetDescriptor();
    EXPECT_EQ(m.GetReflection()->GetString(m, d->FindFieldByName("secret")), "*** hidden ***");
    if (!m.GetReflection()->HasField(m, d->FindFieldByName("next"))) break;
    std::unique_ptr<pb::Message> next =
        Unpack(m.GetReflection()->GetMessage(m, d->FindFieldByName("next")));
    ASSERT_NE(next, nullptr);
    levels.push_back(std::move(next));
  }
  EXPECT_EQ(levels.size(), 3u);
}

// A received chain of Anys inside Anys must not drive the recursion through the stack.
TEST_F(MaskerAny, VeryDeepAnyChainIsBounded) {
  const std::string url = "/tq.maskzoo.Deep";
  const std::string leaf = "\x0a\x01s";  // secret: "s"
  auto varint = [](size_t v) {
    std::string out;
    do {
      out.push_back(static_cast<char>((v & 0x7f) | (v > 0x7f ? 0x80 : 0)));
      v >>= 7;
    } while (v != 0);
    return out;
  };
  // Sizes from the inside out, then the bytes from the outside in.
  const int kLevels = 100000;
  std::vector<size_t> size(kLevels + 1);
  size[0] = leaf.size();
  for (int k = 1; k <= kLevels; ++k) {
    size_t any =
        1 + varint(url.size()).size() + url.size() + 1 + varint(size[k - 1]).size() + size[k - 1];
    size[k] = leaf.size() + 1 + varint(any).size() + any;
  }
  std::string bytes;
  bytes.reserve(size[kLevels]);
  for (int k = kLevels; k >= 1; --k) {
    size_t any =
        1 + varint(url.size()).size() + url.size() + 1 + varint(size[k - 1]).size() + size[k - 1];
    bytes += leaf;
    bytes += '\x12' + varint(any);
    bytes += '\x0a' + varint(url.size()) + url;
    bytes += '\x12' + varint(size[k - 1]);
  }
  bytes += leaf;
  ASSERT_EQ(bytes.size(), size[kLevels]);

  std::unique_ptr<pb::Message> top = schema::NewMessage("tq.maskzoo.Deep");
  ASSERT_TRUE(top->ParseFromString(bytes));
  Zoo().HideSensitive(top.get());
  const pb::FieldDescriptor* secret = top->GetDescriptor()->FindFieldByName("secret");
  EXPECT_EQ(top->GetReflection()->GetString(*top, secret), "*** hidden ***");
  std::unique_ptr<pb::Message> second =
      Unpack(top->GetReflection()->GetMessage(*top, top->GetDescriptor()->FindFieldByName("next")));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetReflection()->GetString(*second, secret), "*** hidden ***");
}

TEST_F(MaskerAny, GeneratedAnyClass) {
  google::protobuf::Any any;
  any.set_type_url("type.googleapis.com/tq.maskzoo.Inner");
  any.set_value(inner_);
  EXPECT_TRUE(Zoo().HideSensitiveAny(&any));
  EXPECT_EQ(Unpack(any)->ShortDebugString(), R"pb(secret: "*** hidden ***" note: "n")pb");
}

TEST(Masker, NullMessageIsLeftAlone) {
  Zoo().HideSensitive(nullptr);
  EXPECT_FALSE(Zoo().HideSensitiveAny(nullptr));
}

TEST(Masker, SixteenThreadsFirstUseOfDifferentTypes) {
  const std::vector<std::pair<std::string_view, std::string>> work = {
      {"tq.maskzoo.Inner", R"pb(secret: "s")pb"},
      {"tq.maskzoo.Holder", R"pb(single { secret: "s" })pb"},
      {"tq.maskzoo.LoopA", R"pb(b { inner { secret: "s" } })pb"},
      {"tq.maskzoo.LoopB", R"pb(inner { secret: "s" })pb"},
      {"tq.maskzoo.Private", R"pb(plain_sensitive: "s")pb"},
      {"tq.maskzoo.Table", R"pb(hidden: "s")pb"},
      {"tq.maskzoo.Deep", R"pb(secret: "s")pb"},
      {"tq.maskzoo.Holder", R"pb(list { secret: "s" })pb"},
  };
  Masker masker(kZooRows);
  const int kThreads = 16;
  std::barrier start(kThreads);
  std::vector<std::string> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      const auto& [type, text] = work[i % work.size()];
      std::unique_ptr<pb::Message> m = schema::NewMessage(type);
      pb::TextFormat::ParseFromString(text, m.get());
      start.arrive_and_wait();
      masker.HideSensitive(m.get());
      results[i] = m->ShortDebugString();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_NE(results[i].find("*** hidden ***"), std::string::npos) << results[i];
    EXPECT_EQ(results[i].find("\"s\""), std::string::npos) << results[i];
  }
}

}  // namespace
}  // namespace tq::lib::mask
