#include "sdk/iterator.h"

#include <gtest/gtest.h>

#include "fakes/fakecloud/reply.h"
#include "lib/errors/status_error.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/compute/v1/disk.pb.h"
#include "tarvon/rozuz/compute/v1/disk_service.pb.h"

namespace tq::sdk::iterator {
namespace {

namespace errs = lib::errors;
namespace compute = tarvon::rozuz::compute::v1;

struct Request {
  int64_t size = 0;
  std::string token;
  int64_t page_size() const { return size; }
  void set_page_size(int64_t s) { size = s; }
  const std::string& page_token() const { return token; }
  void set_page_token(std::string t) { token = std::move(t); }
};

// Serves `pages` in order and records the page sizes asked for.
struct Pages {
  std::vector<Page<int>> pages;
  std::vector<int64_t> asked;
  errs::Error fail_at_second;

  Iterator<Request, int>::Fetcher Fetcher() {
    return
        [this](const Context&, const Request& req, const CallOptions&) -> errs::Result<Page<int>> {
          asked.push_back(req.size);
          if (asked.size() == 2 && fail_at_second) return fail_at_second;
          return pages.at(asked.size() - 1);
        };
  }
};

TEST(IteratorTest, PageSizes) {
  struct Case {
    const char* name;
    int64_t request_size;
    int64_t take;
    std::vector<int64_t> want_asked;
  };
  const Case cases[] = {
      {"default", 0, 0, {1000}},
      {"request's size", 50, 0, {50}},
      {"take below the size", 50, 20, {20}},
      {"take five", 0, 5, {5}},
  };
  for (const auto& c : cases) {
    Pages pages{{{{1, 2, 3}, ""}}};
    Iterator<Request, int> it(Context::Background(), Request{c.request_size, ""}, pages.Fetcher());
    auto [items, err] = it.Take(c.take);
    EXPECT_FALSE(err);
    EXPECT_EQ(pages.asked, c.want_asked) << c.name;
  }
}

TEST(IteratorTest, WalksPagesAndEnds) {
  Pages pages{{{{1, 2}, "p2"}, {{3}, "p3"}, {{}, "p4"}}};
  Iterator<Request, int> it(Context::Background(), Request{}, pages.Fetcher());
  EXPECT_EQ(it.NextPageToken(), "");
  auto [items, err] = it.TakeAll();
  EXPECT_EQ(items, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(err);
  // An empty page ends the walk whatever its token says.
  EXPECT_EQ(pages.asked.size(), 3u);

  Pages first_empty{{{{}, "more"}}};
  Iterator<Request, int> empty(Context::Background(), Request{}, first_empty.Fetcher());
  EXPECT_TRUE(empty.TakeAll().first.empty());
  EXPECT_EQ(first_empty.asked.size(), 1u);

  Pages negative{{{{1}, ""}}};
  Iterator<Request, int> none(Context::Background(), Request{}, negative.Fetcher());
  EXPECT_TRUE(none.Take(-1).first.empty());
  EXPECT_TRUE(negative.asked.empty());
}

TEST(IteratorTest, ErrorOnSecondPageIsSticky) {
  Pages pages{{{{1, 2}, "p2"}}};
  pages.fail_at_second = errs::NewStatusError(errs::StatusCode::kUnavailable, "down");
  Iterator<Request, int> it(Context::Background(), Request{}, pages.Fetcher());
  auto [items, err] = it.TakeAll();
  EXPECT_EQ(items, (std::vector<int>{1, 2}));
  EXPECT_EQ(err, pages.fail_at_second);
  EXPECT_FALSE(it.Next());
  EXPECT_EQ(pages.asked.size(), 2u);
}

TEST(IteratorTest, RepeatedPageTokenEndsTheWalkWithAnError) {
  struct Case {
    const char* name;
    std::string first_token;
    std::vector<Page<int>> pages;
    std::vector<int> want_items;
    size_t want_fetches;
    std::string want_token;
  };
  const Case cases[] = {
      {"same token again", "", {{{1}, "a"}, {{2}, "a"}}, {1, 2}, 2, "a"},
      {"cycle of two", "", {{{1}, "a"}, {{2}, "b"}, {{3}, "a"}}, {1, 2, 3}, 3, "a"},
      {"the caller's own token", "start", {{{1}, "start"}}, {1}, 1, "start"},
  };
  for (const auto& c : cases) {
    Pages pages{c.pages};
    Iterator<Request, int> it(Context::Background(), Request{0, c.first_token}, pages.Fetcher());
    auto [items, err] = it.TakeAll();
    EXPECT_EQ(items, c.want_items) << c.name;
    EXPECT_EQ(pages.asked.size(), c.want_fetches) << c.name;
    ASSERT_TRUE(err) << c.name;
    EXPECT_EQ(err.Text(), "the list method returned page token '" + c.want_token +
                              "' again; stopping an endless listing")
        << c.name;
    EXPECT_FALSE(it.Next()) << c.name;
  }

  // A limit reached before the repeat leaves no error.
  Pages limited{{{{1, 2}, "a"}, {{3}, "a"}}};
  Iterator<Request, int> it(Context::Background(), Request{}, limited.Fetcher());
  auto [items, err] = it.Take(3);
  EXPECT_EQ(items, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(err);
}

TEST(IteratorTest, NextPageTokenAfterTake) {
  Pages pages{{{{1, 2}, "p2"}, {{3, 4}, "p3"}}};
  Iterator<Request, int> it(Context::Background(), Request{}, pages.Fetcher());
  EXPECT_EQ(it.Take(2).first, (std::vector<int>{1, 2}));
  EXPECT_EQ(it.NextPageToken(), "p2");
  // A later Next asks for the full page size again.
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(pages.asked, (std::vector<int64_t>{2, 1000}));
}

TEST(SimpleIteratorTest, FetchesOnce) {
  int fetched = 0;
  SimpleIterator<Request, int> it(Context::Background(), Request{},
                                  [&fetched](const Context&, const Request&,
                                             const CallOptions&) -> errs::Result<std::vector<int>> {
                                    ++fetched;
                                    return std::vector<int>{7, 8, 9};
                                  });
  EXPECT_EQ(it.Take(2).first, (std::vector<int>{7, 8}));
  EXPECT_EQ(it.TakeAll().first, (std::vector<int>{9}));
  EXPECT_FALSE(it.Next());
  EXPECT_EQ(fetched, 1);
}

TEST(IteratorDeathTest, ValueBeforeNext) {
  Pages pages;
  Iterator<Request, int> it(Context::Background(), Request{}, pages.Fetcher());
  EXPECT_DEATH(it.Value(), "calling Value on empty iterator");
}

class IteratorFakeTest : public testing::FakeCloudTest {};

constexpr char kList[] = "tarvon.rozuz.compute.v1.DiskService.List";

TEST_F(IteratorFakeTest, TakeAsksForWhatIsStillWanted) {
  for (int page = 0; page < 3; ++page) {
    compute::ListDisksResponse response;
    for (int i = 0; i < 1000; ++i) response.add_disks()->set_id(std::to_string(page * 1000 + i));
    response.set_next_page_token("after-" + std::to_string(page));
    ASSERT_TRUE(fake_.Script(kList, fakes::Reply::Ok(response)));
  }
  auto sdk = *Sdk::Build(Ctx(), {WithCredentials(NoCredentials()),
                                 WithEndpointsResolver(testing::PlaintextResolver(
                                     fake_.address(), {"tarvon.rozuz.compute.v1"}))});
  Iterator<compute::ListDisksRequest, compute::Disk> it(
      Ctx(), compute::ListDisksRequest(),
      [sdk](const Context& ctx, const compute::ListDisksRequest& req,
            const CallOptions& options) -> errs::Result<Page<compute::Disk>> {
        compute::ListDisksResponse response;
        if (auto err = Invoke(*sdk, ctx, kList, req, &response, options)) return err;
        return Page<compute::Disk>{{response.disks().begin(), response.disks().end()},
                                   response.next_page_token()};
      });
  auto [disks, err] = it.Take(2500);
  ASSERT_FALSE(err) << err;
  ASSERT_EQ(disks.size(), 2500u);
  EXPECT_EQ(disks.back().id(), "2499");

  std::vector<int64_t> sizes;
  std::vector<std::string> tokens;
  for (const auto& call : fake_.Calls(kList)) {
    compute::ListDisksRequest req;
    ASSERT_TRUE(call.RequestAs(&req));
    sizes.push_back(req.page_size());
    tokens.push_back(req.page_token());
  }
  EXPECT_EQ(sizes, (std::vector<int64_t>{1000, 1000, 500}));
  EXPECT_EQ(tokens, (std::vector<std::string>{"", "after-0", "after-1"}));
}

}  // namespace
}  // namespace tq::sdk::iterator
