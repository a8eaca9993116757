// Paging iterators over list methods: Iterator for paged methods,
// SimpleIterator for methods that answer in one piece.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lib/errors/panic.h"
#include "lib/errors/result.h"
#include "sdk/call.h"
#include "sdk/context.h"

namespace tq::sdk::iterator {

// One page of a list method.
template <class Item>
struct Page {
  std::vector<Item> items;
  std::string next_page_token;
};

inline constexpr int64_t kDefaultPageSize = 1000;
inline constexpr int64_t kTakeAllLimit = int64_t{1} << 32;

// Walks every page of a list method. `Req` has the generated page_size and
// page_token accessors; the iterator keeps its own copy of the request and
// sets both on it before each fetch.
template <class Req, class Item>
class Iterator {
 public:
  using Fetcher = std::function<lib::errors::Result<Page<Item>>(const Context&, const Req&,
                                                                const CallOptions&)>;

  // The page size is the request's, or 1000 when it has none.
  Iterator(Context ctx, Req request, Fetcher fetch, CallOptions options = {})
      : ctx_(std::move(ctx)),
        options_(options),
        page_size_(request.page_size() != 0 ? request.page_size() : kDefaultPageSize),
        request_(std::move(request)),
        fetch_(std::move(fetch)) {}

  // Advances to the next item; false at the end or after an error.
  bool Next() {
    if (err_) return false;
    if (items_.size() - pos_ > 1) {
      ++pos_;
      return true;
    }
    items_.clear();
    pos_ = 0;
    if (started_ && request_.page_token().empty()) return false;
    // A server that hands out a token it gave before would have the walk go
    // round for ever (with no limit on the items taken).
    if (!sent_tokens_.insert(request_.page_token()).second) {
      err_ = lib::errors::Errorf(
          "the list method returned page token '%s' again; stopping an endless listing",
          request_.page_token());
      return false;
    }
    started_ = true;
    int64_t size = (requested_ == 0 || page_size_ < requested_) ? page_size_ : requested_;
    request_.set_page_size(size);
    auto page = fetch_(ctx_, request_, options_);
    if (!page.ok()) {
      err_ = page.error();
      return false;
    }
    items_ = std::move(page->items);
    request_.set_page_token(page->next_page_token);
    // An empty page ends the walk whatever its next-page token says.
    return !items_.empty();
  }

  // The current item; stops the process when there is none.
  const Item& Value() const {
    if (pos_ >= items_.size()) lib::errors::Panic("calling Value on empty iterator");
    return items_[pos_];
  }

  // Up to n further items (all for 0, none for a negative n) and the error.
  // Each fetch asks for at most what is still wanted.
  std::pair<std::vector<Item>, lib::errors::Error> Take(int64_t n) {
    std::vector<Item> out;
    requested_ = n == 0 ? kTakeAllLimit : n;
    while (requested_ > 0 && Next()) {
      --requested_;
      out.push_back(Value());
    }
    requested_ = 0;
    return {std::move(out), err_};
  }
  std::pair<std::vector<Item>, lib::errors::Error> TakeAll() { return Take(0); }

  lib::errors::Error Err() const { return err_; }
  // The token of the page after the last one fetched (the request's own
  // token before any fetch).
  std::string NextPageToken() const { return request_.page_token(); }

 private:
  Context ctx_;
  CallOptions options_;
  lib::errors::Error err_;
  bool started_ = false;
  int64_t requested_ = 0;
  int64_t page_size_;
  Req request_;
  Fetcher fetch_;
  std::vector<Item> items_;
  size_t pos_ = 0;
  std::unordered_set<std::string> sent_tokens_;  // the page tokens fetched with so far
};

// The same over a list method that answers in one piece; fetches at most once.
template <class Req, class Item>
class SimpleIterator {
 public:
  using Fetcher = std::function<lib::errors::Result<std::vector<Item>>(const Context&, const Req&,
                                                                       const CallOptions&)>;

  SimpleIterator(Context ctx, Req request, Fetcher fetch, CallOptions options = {})
      : ctx_(std::move(ctx)),
        options_(options),
        request_(std::move(request)),
        fetch_(std::move(fetch)) {}

  bool Next() {
    if (err_) return false;
    if (items_.size() - pos_ > 1) {
      ++pos_;
      return true;
    }
    items_.clear();
    pos_ = 0;
    if (fetched_) return false;
    fetched_ = true;
    auto items = fetch_(ctx_, request_, options_);
    if (!items.ok()) {
      err_ = items.error();
      return false;
    }
    items_ = std::move(*items);
    return !items_.empty();
  }

  const Item& Value() const {
    if (pos_ >= items_.size()) lib::errors::Panic("calling Value on empty iterator");
    return items_[pos_];
  }

  std::pair<std::vector<Item>, lib::errors::Error> Take(int64_t n) {
    std::vector<Item> out;
    for (int64_t left = n == 0 ? kTakeAllLimit : n; left > 0 && Next(); --left) {
      out.push_back(Value());
    }
    return {std::move(out), err_};
  }
  std::pair<std::vector<Item>, lib::errors::Error> TakeAll() { return Take(0); }
  lib::errors::Error Err() const { return err_; }

 private:
  Context ctx_;
  CallOptions options_;
  lib::errors::Error err_;
  bool fetched_ = false;
  Req request_;
  Fetcher fetch_;
  std::vector<Item> items_;
  size_t pos_ = 0;
};

}  // namespace tq::sdk::iterator
