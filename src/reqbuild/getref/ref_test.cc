#include "reqbuild/getref/ref.h"

#include <gtest/gtest.h>

#include <map>

#include "lib/errors/client_error.h"
#include "lib/errors/status_error.h"

namespace tq::reqbuild::getref {
namespace {

namespace errors = lib::errors;

// Lookups over fixed tables; a missing key fails with `miss`.
Lookup Table(std::map<std::string, std::string> found, errors::Error miss, int* calls) {
  return [found, miss, calls](const sdk::Context&,
                              std::string_view text) -> errors::Result<std::string> {
    ++*calls;
    auto it = found.find(std::string(text));
    if (it == found.end()) return miss;
    return it->second;
  };
}

const errors::Error kNotFound = errors::NewStatusError(errors::StatusCode::kNotFound, "no");
const errors::Error kInvalid =
    errors::NewStatusError(errors::StatusCode::kInvalidArgument, "malformed id");

TEST(RefTest, BindAndValidate) {
  struct Case {
    std::vector<std::string> flags;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, {"x"}, ""},
      {{"--id", "i"}, {}, ""},
      {{"--name", "n"}, {}, ""},
      {{"--id", ""}, {}, "either --id, --name or positional arg are required"},
      {{}, {}, "either --id, --name or positional arg are required"},
      {{"--id", "i", "--name", "n"},
       {},
       "only one of --id, --name or positional arg should be passed"},
      {{"--name", "n"},
       {"x"},
       "positional argument 'function' cannot be used together with --id or --name flags"},
  };
  for (const Case& c : cases) {
    cli::FlagSet fs("t");
    Ref ref;
    ref.ID = "stale";
    ref.Bind(fs, "function", "Function id.", "Function name.");
    EXPECT_EQ(ref.ID, "");
    EXPECT_EQ(fs.Lookup("id")->usage, "Function id.");
    ASSERT_TRUE(fs.Parse(c.flags).ok());
    errors::Error err = ref.Validate(c.args);
    EXPECT_EQ(err ? err.Text() : "", c.error);
    if (err) EXPECT_NE(errors::As<errors::ClientError>(err), nullptr);
  }
}

TEST(RefTest, ResolvePositionalArguments) {
  Ref ref{.Kind = "bus"};
  int id_calls = 0, name_calls = 0;
  Lookup by_id = Table({{"id1", "id1"}, {"both", "both"}}, kNotFound, &id_calls);
  Lookup by_name = Table({{"n2", "id2"}, {"both", "id3"}}, kNotFound, &name_calls);
  auto ctx = sdk::Context::Background();

  auto ids = ref.Resolve(ctx, {"id1", "n2"}, by_id, by_name);
  ASSERT_TRUE(ids.ok());
  EXPECT_EQ(*ids, (std::vector<std::string>{"id1", "id2"}));
  EXPECT_EQ(id_calls, 2);
  EXPECT_EQ(name_calls, 2) << "both lookups run for every argument";

  auto both = ref.Resolve(ctx, {"both"}, by_id, by_name);
  EXPECT_EQ(both.error().Text(),
            "two 'bus' objects has been found: one with id 'both' and other with name 'both'. "
            "Please specify explicitly which object identifier is assumed using --id or --name "
            "flag instead of positional argument");

  auto missing = ref.Resolve(ctx, {"id1", "ghost", "n2"}, by_id, by_name);
  ASSERT_FALSE(missing.ok()) << "no partial list";
  EXPECT_EQ(missing.error().Text(), "bus with id or name \"ghost\" not found");

  int calls = 0;
  Lookup invalid = Table({}, kInvalid, &calls);
  auto bad = ref.Resolve(ctx, {"ghost"}, invalid, by_name);
  EXPECT_EQ(bad.error(), kInvalid) << "the id lookup's own error";
}

TEST(RefTest, ResolveFlagsUseOneLookup) {
  auto ctx = sdk::Context::Background();
  int id_calls = 0, name_calls = 0;
  Lookup by_id = Table({{"i", "i"}}, kNotFound, &id_calls);
  Lookup by_name = Table({{"n", "id-n"}}, kInvalid, &name_calls);
  Ref by_id_ref{.ID = "i", .Kind = "bus"};
  EXPECT_EQ(*by_id_ref.Resolve(ctx, {}, by_id, by_name), std::vector<std::string>{"i"});
  EXPECT_EQ(name_calls, 0);
  Ref by_name_ref{.Name = "other", .Kind = "bus"};
  EXPECT_EQ(by_name_ref.Resolve(ctx, {}, by_id, by_name).error(), kInvalid);
  Ref none{.Kind = "bus"};
  EXPECT_EQ(none.Resolve(ctx, {}, by_id, by_name).error().Text(),
            "either --id, --name or positional arg are required");
}

}  // namespace
}  // namespace tq::reqbuild::getref
