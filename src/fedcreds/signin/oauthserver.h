// Small requests to the sign-in service outside the sign-in itself, through
// the sign-in client (so with the last proof the sign-in installed).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "fedcreds/base/context.h"
#include "fedcreds/http/form.h"
#include "fedcreds/http/http.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::signin {

// A result record that HttpRequest fills from the JSON answer.
class ErrorDescriber {
 public:
  virtual ~ErrorDescriber() = default;
  // Fills the record from the body; a body that is not such JSON fails.
  virtual lib::errors::Error DecodeJson(const std::string& body) = 0;
  virtual std::string GetErrorDescription() const = 0;
};

struct UserinfoResponseBody final : ErrorDescriber {
  std::optional<std::string> subject;            // "sub"
  std::optional<std::string> error_description;  // "error_description"
  lib::errors::Error DecodeJson(const std::string& body) override;
  std::string GetErrorDescription() const override { return error_description.value_or(""); }
};

// POSTs the form (or nothing) to https://<endpoint><path>, web-console hosts
// replaced by their sign-in host, and decodes the answer into `result`. A
// status other than 200 is "status code of http response is not 200 OK, but
// %s: %s" with the status and the server's error description (empty when the
// body is not JSON, so that a proxy's error page still reports the status).
lib::errors::Error HttpRequest(const base::Context& ctx, const std::string& endpoint,
                               const std::string& path, const std::optional<http::Values>& form,
                               const std::map<std::string, std::string>& headers,
                               ErrorDescriber& result);

// The subject id of an access token, from "/oauth/userinfo"; may be empty.
lib::errors::Result<std::string> RetrieveSubjectId(const base::Context& ctx,
                                                   const std::string& access_token,
                                                   const std::string& endpoint);

}  // namespace tq::fedcreds::signin
