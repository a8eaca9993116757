// Name resolvers of the typed clients: a row says which list of a service
// finds a resource by name and where the scope id goes; NameResolver runs it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdk/resolvers.h"
#include "sdk/services/client.h"

namespace tq::sdk::services {

// Which resolve option fills the scope field of the list request.
enum class Scope { kFolder, kCloud };

// A nameable resource: the word of its messages ("Disk") and the request
// field of its scope ("folder_id").
struct ResolverRow {
  std::string_view object_type;
  std::string_view scope_field;
  Scope scope = Scope::kFolder;
};

// The items of a page as the search sees them (their "id" and "name").
std::vector<resolvers::NamedItem> NamedItems(const DynamicPage& page);

// Fills the scope field with the option's id (sent even when empty: the
// service decides), the name filter where the request has a "filter" field,
// and a page size of 100.
void PrepareResolveRequest(const ResolverRow& row, const resolvers::BaseNameResolver& resolver,
                           google::protobuf::MessageLite* request);

// The resolver of a service with `using ResolveBy = <list row>` and
// `static constexpr ResolverRow kResolver`.
template <class Service>
class NameResolver : public resolvers::BaseNameResolver {
 public:
  using ListRow = typename Service::ResolveBy;

  NameResolver(std::string name, Client<Service> client,
               const std::vector<resolvers::ResolveOption>& options = {})
      : BaseNameResolver(std::move(name), std::string(Service::kResolver.object_type), options),
        client_(std::move(client)) {}

  // Lists every page of the scope with the name filter and records the id of
  // the one item of exactly that name, or the error (also returned).
  lib::errors::Error Run(const Context& ctx) {
    using Req = typename ListRow::Request;
    Req request;
    PrepareResolveRequest(Service::kResolver, *this, &request);
    auto connector = client_.connector();
    std::string method = Client<Service>::FullName(ListRow::kName);
    auto fetch = [connector, method](const Context& c, const Req& req, const CallOptions& o)
        -> lib::errors::Result<iterator::Page<resolvers::NamedItem>> {
      auto page = FetchDynamicPage(*connector, c, method, req, o);
      if (!page.ok()) return page.error();
      return iterator::Page<resolvers::NamedItem>{NamedItems(*page), page->next_page_token};
    };
    iterator::Iterator<Req, resolvers::NamedItem> it(ctx, std::move(request), std::move(fetch));
    auto [items, err] = it.TakeAll();
    return FindName(items, err);
  }

 private:
  Client<Service> client_;
};

}  // namespace tq::sdk::services
