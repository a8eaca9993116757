// The typed client of one service: each row of the service (rpc.h) becomes a
// call by the RPC's full method name through the SDK's call path, a typed
// operation, or a paging iterator.
//
// A service is a struct with `kName` ("tarvon.rozuz.compute.v1.DiskService"),
// one row type per RPC and `Rpcs`, the list of them:
//   Client<compute::DiskService> disks(sdk);
//   auto disk = disks.Call<compute::DiskService::Get>(ctx, request);
//   auto op = disks.Call<compute::DiskService::Create>(ctx, create);  // TypedOperation
//   auto it = disks.Iterator<compute::DiskService::List>(ctx, list);
#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/errors/result.h"
#include "schema/pool.h"
#include "sdk/connector.h"
#include "sdk/iterator.h"
#include "sdk/operation.h"
#include "sdk/services/rpc.h"

namespace tq::sdk::services {

// "pkg.Service.Rpc": the key by which the connector routes a call.
std::string FullMethodName(std::string_view service, std::string_view rpc);

// One page of a list RPC read as a message of the schema's pool.
struct DynamicPage {
  std::shared_ptr<google::protobuf::Message> response;
  std::vector<const google::protobuf::Message*> items;  // the first field's, owned by `response`
  std::string next_page_token;
};

// Calls the list RPC `method` and reads its reply reflectively. The
// connector's and the call's errors come back unchanged.
lib::errors::Result<DynamicPage> FetchDynamicPage(const Connector& connector, const Context& ctx,
                                                  const std::string& method,
                                                  const google::protobuf::MessageLite& request,
                                                  const CallOptions& options);

// The operation kind of the operation RPC `method`: its schema's metadata and
// response types, polled through the operation service of `connector`, with
// the resource id read from `resource_field` of the metadata (none when
// empty). Stops the process for a method without an operation option.
std::shared_ptr<const operation::Concretization> OperationKind(
    std::shared_ptr<const Connector> connector, const std::string& method,
    std::string_view resource_field);

template <class M>
struct CallResult {
  using Type = typename M::Response;
};
template <class M>
requires(M::kKind == RpcKind::kOperation) struct CallResult<M> {
  using Type = operation::TypedOperation<typename M::Metadata, typename M::Result>;
};

template <class Service>
class Client {
 public:
  explicit Client(std::shared_ptr<const Connector> connector) : connector_(std::move(connector)) {}

  static std::string FullName(std::string_view rpc) { return FullMethodName(Service::kName, rpc); }
  const std::shared_ptr<const Connector>& connector() const { return connector_; }

  // One call of the RPC of row M. A plain RPC returns the reply; an
  // operation RPC its typed operation (the failures of unpacking its
  // metadata included). Connector and call errors come back unchanged.
  template <class M>
  lib::errors::Result<typename CallResult<M>::Type> Call(const Context& ctx,
                                                         const typename M::Request& request,
                                                         const CallOptions& options = {}) const {
    const std::string method = FullName(M::kName);
    typename M::Response response;
    if (auto err = Invoke(*connector_, ctx, method, request, &response, options)) return err;
    if constexpr (M::kKind == RpcKind::kOperation) {
      auto op = operation::Operation::New(std::move(response),
                                          OperationKind(connector_, method, M::kResourceIdField));
      if (!op.ok()) return op.error();
      return typename CallResult<M>::Type(std::move(*op));
    } else {
      return response;
    }
  }

  // The iterator over every item of the list RPC of row M. Nothing is sent
  // before its first Next or Take.
  template <class M>
  requires(M::kKind == RpcKind::kPaged || M::kKind == RpcKind::kSinglePage) auto Iterator(
      const Context& ctx, typename M::Request request, const CallOptions& options = {}) const {
    using Req = typename M::Request;
    using Item = typename M::ItemType;
    auto connector = connector_;
    std::string method = FullName(M::kName);
    if constexpr (M::kKind == RpcKind::kPaged) {
      auto fetch = [connector, method](
                       const Context& c, const Req& req,
                       const CallOptions& o) -> lib::errors::Result<iterator::Page<Item>> {
        auto page = FetchDynamicPage(*connector, c, method, req, o);
        if (!page.ok()) return page.error();
        return iterator::Page<Item>{Typed<Item>(page->items), page->next_page_token};
      };
      return iterator::Iterator<Req, Item>(ctx, std::move(request), std::move(fetch), options);
    } else {
      auto fetch = [connector, method](
                       const Context& c, const Req& req,
                       const CallOptions& o) -> lib::errors::Result<std::vector<Item>> {
        auto page = FetchDynamicPage(*connector, c, method, req, o);
        if (!page.ok()) return page.error();
        return Typed<Item>(page->items);
      };
      return iterator::SimpleIterator<Req, Item>(ctx, std::move(request), std::move(fetch),
                                                 options);
    }
  }

 private:
  template <class Item>
  static std::vector<Item> Typed(const std::vector<const google::protobuf::Message*>& items) {
    std::vector<Item> out(items.size());
    for (size_t i = 0; i < items.size(); ++i) schema::FromDynamic(*items[i], &out[i]);
    return out;
  }

  std::shared_ptr<const Connector> connector_;
};

}  // namespace tq::sdk::services
