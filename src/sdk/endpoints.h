// Endpoints and routing by the longest dotted prefix of a full method name.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/errors/result.h"
#include "sdk/context.h"
#include "sdk/dial_options.h"

namespace tq::sdk {

// One transport setting of an endpoint.
struct EndpointOption {
  DialOption dial_option;
  bool is_transport_credential = false;
};

// No TLS at all.
EndpointOption PlaintextOption();
// TLS without verifying the server's certificate chain and host name.
EndpointOption SkipTLSVerifyOption();
// Any other dial option.
EndpointOption DialEndpointOption(DialOption option);

// What a connection is dialled with: the address and the dial options, the
// transport credential first.
struct Endpoint {
  std::string addr;
  std::vector<DialOption> dial_options;
};

// An endpoint before it is built: address and options.
class EndpointParams {
 public:
  EndpointParams(std::string addr, std::vector<EndpointOption> options = {})
      : addr_(std::move(addr)), options_(std::move(options)) {}

  const std::string& addr() const { return addr_; }
  const std::vector<EndpointOption>& options() const { return options_; }
  // Appends in place.
  EndpointParams& Append(std::vector<EndpointOption> options);
  // The last transport credential wins (TLS with system roots when none is
  // given) and goes first; the other options follow in order.
  std::shared_ptr<const Endpoint> Build() const;

 private:
  std::string addr_;
  std::vector<EndpointOption> options_;
};

// Prefix (a package, a service, or a dotted head of either) to parameters.
// Entries are shared, not copied.
class PrefixToEndpoint {
 public:
  using Map = std::map<std::string, std::shared_ptr<EndpointParams>, std::less<>>;

  PrefixToEndpoint() = default;
  explicit PrefixToEndpoint(Map entries) : entries_(std::move(entries)) {}

  void Set(std::string prefix, std::shared_ptr<EndpointParams> params) {
    entries_[std::move(prefix)] = std::move(params);
  }
  // The entry of the longest dotted prefix of `name` (the whole name
  // included), or null.
  std::shared_ptr<EndpointParams> Get(std::string_view name) const;
  // A new map: base entries not at or below an override key, then every override.
  PrefixToEndpoint Merge(const PrefixToEndpoint& overrides) const;
  const Map& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

 private:
  Map entries_;
};

// Finds the endpoint of a full method name ("pkg.Service.Method").
class EndpointsResolver {
 public:
  virtual ~EndpointsResolver() = default;
  // The endpoint, or EndpointNotFoundError.
  virtual lib::errors::Result<std::shared_ptr<const Endpoint>> Resolve(
      const Context& ctx, std::string_view method) const = 0;
};

// Routes by the longest prefix. Every name under one entry gets the same
// Endpoint object, which is what makes the pool share one connection per entry.
class PrefixEndpointsResolver final : public EndpointsResolver {
 public:
  explicit PrefixEndpointsResolver(PrefixToEndpoint base);

  lib::errors::Result<std::shared_ptr<const Endpoint>> Resolve(
      const Context& ctx, std::string_view method) const override;
  // A copy of the map it was made from.
  PrefixToEndpoint prefix_to_endpoint() const { return base_; }

 private:
  PrefixToEndpoint base_;
  std::map<std::string, std::shared_ptr<const Endpoint>, std::less<>> built_;
  mutable std::shared_mutex mu_;
  mutable std::unordered_map<std::string, std::shared_ptr<const Endpoint>> cache_;
};

// Answers every name with one endpoint.
class SingleEndpointResolver final : public EndpointsResolver {
 public:
  explicit SingleEndpointResolver(std::shared_ptr<const Endpoint> endpoint)
      : endpoint_(std::move(endpoint)) {}
  lib::errors::Result<std::shared_ptr<const Endpoint>> Resolve(const Context&,
                                                               std::string_view) const override {
    return endpoint_;
  }

 private:
  std::shared_ptr<const Endpoint> endpoint_;
};

}  // namespace tq::sdk
