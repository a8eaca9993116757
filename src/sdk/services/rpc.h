// The methods of a service as rows of types: each row names one RPC and the
// LITE classes of its request and result. Client<Service> turns a row into a
// call over the SDK's one call path.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <tuple>

#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::services {

// A string usable as a template argument ("Get").
template <size_t N>
struct Name {
  constexpr Name(const char (&text)[N]) { std::copy_n(text, N, value); }  // NOLINT: implicit
  constexpr std::string_view view() const { return {value, N - 1}; }
  char value[N];
};

enum class RpcKind { kUnary, kPaged, kSinglePage, kOperation };

// A plain RPC: the reply as the service sends it.
template <Name kRpc, class Req, class Resp>
struct Unary {
  static constexpr RpcKind kKind = RpcKind::kUnary;
  static constexpr std::string_view kName = kRpc.view();
  using Request = Req;
  using Response = Resp;
};

// A list RPC with a paging iterator over Item, the response's first field.
template <Name kRpc, class Req, class Resp, class Item>
struct Paged : Unary<kRpc, Req, Resp> {
  static constexpr RpcKind kKind = RpcKind::kPaged;
  using ItemType = Item;
};

// A list RPC without paging fields: its iterator fetches once.
template <Name kRpc, class Req, class Resp, class Item>
struct SinglePage : Unary<kRpc, Req, Resp> {
  static constexpr RpcKind kKind = RpcKind::kSinglePage;
  using ItemType = Item;
};

// An RPC that starts an operation whose metadata and response are Meta and
// Res (google.protobuf.Empty for an RPC whose schema names no metadata).
// kResourceField is the metadata field with the affected resource's id;
// empty for operations without one.
template <Name kRpc, class Req, class Meta, class Res, Name kResourceField = "">
struct Op : Unary<kRpc, Req, tarvon::rozuz::operation::Operation> {
  static constexpr RpcKind kKind = RpcKind::kOperation;
  static constexpr std::string_view kResourceIdField = kResourceField.view();
  using Metadata = Meta;
  using Result = Res;
};

// The rows of a service, in the schema's order.
template <class... Rows>
using RpcList = std::tuple<Rows...>;

}  // namespace tq::sdk::services
