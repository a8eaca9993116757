#include "sdk/call.h"

namespace tq::sdk {

namespace errs = lib::errors;

namespace {

class AuthorizerStep final : public Middleware {
 public:
  explicit AuthorizerStep(Authorizer authorize) : authorize_(std::move(authorize)) {}
  errs::Error Unary(Call& call, const Next& next) override { return Run(call, next); }
  errs::Error Stream(Call& call, const Next& next) override { return Run(call, next); }

 private:
  errs::Error Run(Call& call, const Next& next) {
    if (!IsAuthorizationFree(call.method)) {
      if (auto err = authorize_(*call.ctx, call.method, &call.metadata)) return err;
    }
    return next(call);
  }

  Authorizer authorize_;
};

}  // namespace

bool IsAuthorizationFree(std::string_view method) {
  return method.ends_with("iam.v1.IamTokenService/Create") ||
         method.ends_with("endpoint.ApiEndpointService/List");
}

std::shared_ptr<Middleware> AuthorizerMiddleware(Authorizer authorize) {
  return std::make_shared<AuthorizerStep>(std::move(authorize));
}

std::string MethodPath(std::string_view full_method_name) {
  if (full_method_name.starts_with('/')) return std::string(full_method_name);
  auto dot = full_method_name.rfind('.');
  if (dot == std::string_view::npos) return "/" + std::string(full_method_name);
  return "/" + std::string(full_method_name.substr(0, dot)) + "/" +
         std::string(full_method_name.substr(dot + 1));
}

}  // namespace tq::sdk
