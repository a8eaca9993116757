// A fake federation sign-in service over HTTPS on 127.0.0.1 with a fresh
// self-signed certificate, and a fake browser that completes its sign-in.
// The token endpoint checks PKCE and DPoP proofs the way a real service
// would, so tests see the client's mistakes as failed sign-ins.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace tq::fakes {

struct OAuthRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::multimap<std::string, std::string> params;   // query and form
  std::string body;
  std::string Header(const std::string& name) const;
  std::string Param(const std::string& name) const;
};

class FakeOAuthServer {
 public:
  FakeOAuthServer();
  ~FakeOAuthServer();

  // False when the server could not start (the reason in `error()`).
  bool Start();
  // "127.0.0.1:<port>": the federation endpoint for a profile.
  std::string endpoint() const;
  // The root the client must trust.
  const std::string& ca_pem() const { return ca_pem_; }
  const std::string& error() const { return error_; }

  // What the fake browser reports after the user signed in: the server will
  // exchange `code` once, for the PKCE challenge and proof key id given.
  void RegisterCode(const std::string& code, const std::string& challenge,
                    const std::string& redirect_uri, const std::string& dpop_jkt);

  // Behaviour knobs (set before the requests they affect).
  struct Options {
    int preflight_status = 200;
    int token_lifetime = 3600;        // expires_in
    bool issue_refresh_token = true;  // in code and refresh answers
    bool reject_basic_auth = false;   // 401 to Basic, so clients retry with client_id
    int refresh_status = 200;         // non-200: {"error":"invalid_grant"}
    int userinfo_status = 200;
    std::string userinfo_body;  // replaces the JSON answer when set
    std::string subject = "subject-1";
    int attest_status = 200;  // answer of /oauth/attest_dpop
  };
  Options& options() { return options_; }

  std::vector<OAuthRequest> Requests() const;
  // Requests to `path` only.
  std::vector<OAuthRequest> Requests(const std::string& path) const;
  // Access tokens issued so far.
  std::vector<std::string> IssuedTokens() const;

 private:
  struct CodeGrant {
    std::string challenge, redirect_uri, dpop_jkt;
  };
  void Handle(const OAuthRequest& req, int* status, std::string* body);
  std::string CheckProof(const OAuthRequest& req, const std::string& jkt);
  std::string Issue(const std::string& jkt, std::string* body);

  std::unique_ptr<httplib::SSLServer> srv_;
  std::thread thread_;
  int port_ = 0;
  std::string ca_pem_;
  std::string error_;
  Options options_;
  mutable std::mutex mu_;
  std::vector<OAuthRequest> requests_;
  std::map<std::string, CodeGrant> codes_;
  std::map<std::string, std::string> refresh_tokens_;  // token -> proof key id
  std::vector<std::string> issued_;
  int counter_ = 0;
};

// How the fake browser answers an authorization URL.
enum class BrowserMode {
  kSignIn,      // callback with the code and the right state
  kWrongState,  // callback with another state
  kTwoStates,   // callback with the state twice
  kNoCode,      // callback without a code
  kTwice,       // two callbacks; the second must get an empty 200
  kNever,       // opens nothing, the user walks away
  kFail,        // the browser cannot be opened
};

struct FakeBrowser {
  FakeOAuthServer* server = nullptr;
  BrowserMode mode = BrowserMode::kSignIn;
  std::vector<std::string> opened;     // URLs it was asked to open
  std::vector<int> callback_statuses;  // statuses of its callbacks
  std::vector<std::string> callback_locations;
  std::vector<std::string> callback_bodies;
  // The parameters of the last authorization URL.
  std::multimap<std::string, std::string> last_query;

  // Opens `url`: an empty string on success, else the failure's text.
  std::string Open(const std::string& url);
};

}  // namespace tq::fakes
