#include "fakes/oauth/fake_oauth.h"

#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "fakes/fakecloud/self_signed.h"

namespace tq::fakes {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string B64Url(const std::string& data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : data) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}

std::string B64UrlDecode(const std::string& text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '-'             ? 62
            : c == '_'             ? 63
                                   : -1;
    if (v < 0) return "";
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  return out;
}

std::string Sha(const std::string& data, bool sha512) {
  unsigned char md[64];
  if (sha512) {
    SHA512(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
    return std::string(reinterpret_cast<char*>(md), 64);
  }
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
  return std::string(reinterpret_cast<char*>(md), 32);
}

// The RSA key of a JWK, or null.
EVP_PKEY* KeyOfJwk(const std::string& n64, const std::string& e64) {
  std::string n = B64UrlDecode(n64), e = B64UrlDecode(e64);
  BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), n.size(), nullptr);
  BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), e.size(), nullptr);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn);
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be);
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_fromdata_init(ctx) != 1 ||
      EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
    key = nullptr;
  }
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(bn);
  BN_free(be);
  return key;
}

std::multimap<std::string, std::string> ParseQuery(const std::string& query) {
  httplib::Params params;
  httplib::detail::parse_query_text(query, params);
  return {params.begin(), params.end()};
}

}  // namespace

std::string OAuthRequest::Header(const std::string& name) const {
  auto it = headers.find(Lower(name));
  return it == headers.end() ? "" : it->second;
}

std::string OAuthRequest::Param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? "" : it->second;
}

FakeOAuthServer::FakeOAuthServer() = default;

FakeOAuthServer::~FakeOAuthServer() {
  if (srv_) srv_->stop();
  if (thread_.joinable()) thread_.join();
}

bool FakeOAuthServer::Start() {
  SelfSignedCert cert;
  if (!MakeSelfSignedCert(&cert, &error_)) return false;
  ca_pem_ = cert.cert_pem;
  BIO* cb = BIO_new_mem_buf(cert.cert_pem.data(), static_cast<int>(cert.cert_pem.size()));
  X509* x509 = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
  BIO_free(cb);
  BIO* kb = BIO_new_mem_buf(cert.key_pem.data(), static_cast<int>(cert.key_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
  BIO_free(kb);
  srv_ = std::make_unique<httplib::SSLServer>(x509, key);
  X509_free(x509);
  EVP_PKEY_free(key);
  if (!srv_->is_valid()) {
    error_ = "TLS server setup failed";
    return false;
  }
  auto handler = [this](const httplib::Request& r, httplib::Response& res) {
    OAuthRequest req;
    req.method = r.method;
    req.path = r.path;
    req.body = r.body;
    for (const auto& [k, v] : r.headers) req.headers.emplace(Lower(k), v);
    // The library already merged a form body into the parameters.
    req.params.insert(r.params.begin(), r.params.end());
    int status = 200;
    std::string body;
    Handle(req, &status, &body);
    res.status = status;
    res.set_content(body, "application/json");
  };
  srv_->Get(".*", handler);
  srv_->Post(".*", handler);
  port_ = srv_->bind_to_any_port("127.0.0.1");
  if (port_ < 0) {
    error_ = "bind failed";
    return false;
  }
  thread_ = std::thread([this] { srv_->listen_after_bind(); });
  while (!srv_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

std::string FakeOAuthServer::endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

void FakeOAuthServer::RegisterCode(const std::string& code, const std::string& challenge,
                                   const std::string& redirect_uri, const std::string& dpop_jkt) {
  std::lock_guard lock(mu_);
  codes_[code] = CodeGrant{challenge, redirect_uri, dpop_jkt};
}

std::vector<OAuthRequest> FakeOAuthServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::vector<OAuthRequest> FakeOAuthServer::Requests(const std::string& path) const {
  std::vector<OAuthRequest> out;
  for (auto& r : Requests()) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

std::vector<std::string> FakeOAuthServer::IssuedTokens() const {
  std::lock_guard lock(mu_);
  return issued_;
}

// Checks a DPoP proof the way the service would; "" when it is good.
std::string FakeOAuthServer::CheckProof(const OAuthRequest& req, const std::string& jkt) {
  std::string jwt = req.Header("DPoP");
  if (jwt.empty()) return "missing DPoP proof";
  size_t a = jwt.find('.'), b = jwt.rfind('.');
  if (a == std::string::npos || a == b) return "malformed proof";
  auto header = nlohmann::json::parse(B64UrlDecode(jwt.substr(0, a)), nullptr, false);
  auto claims = nlohmann::json::parse(B64UrlDecode(jwt.substr(a + 1, b - a - 1)), nullptr, false);
  if (header.is_discarded() || claims.is_discarded()) return "malformed proof";
  if (header.value("alg", "") != "RS256" || header.value("typ", "") != "dpop+jwt") {
    return "bad proof header";
  }
  if (claims.value("htm", "") != "POST" ||
      claims.value("htu", "") != "https://" + endpoint() + req.path) {
    return "proof for another request";
  }
  auto jwk = header["jwk"];
  std::string e = jwk.value("e", ""), n = jwk.value("n", "");
  std::string thumb = B64Url(Sha(R"({"e":")" + e + R"(","kty":"RSA","n":")" + n + R"("})", true));
  if (!jkt.empty() && thumb != jkt) return "proof key does not match dpop_jkt";
  EVP_PKEY* key = KeyOfJwk(n, e);
  if (key == nullptr) return "bad jwk";
  std::string input = jwt.substr(0, b);
  std::string sig = B64UrlDecode(jwt.substr(b + 1));
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok =
      EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
      EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                       reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  return ok ? "" : "bad proof signature";
}

std::string FakeOAuthServer::Issue(const std::string& jkt, std::string* body) {
  std::string access = "iam-token-" + std::to_string(++counter_);
  nlohmann::json answer = {{"access_token", access},
                           {"token_type", jkt.empty() ? "Bearer" : "DPoP"},
                           {"expires_in", options_.token_lifetime}};
  if (options_.issue_refresh_token) {
    std::string rt = "refresh-token-" + std::to_string(counter_);
    refresh_tokens_[rt] = jkt;
    answer["refresh_token"] = rt;
  }
  issued_.push_back(access);
  *body = answer.dump();
  return access;
}

void FakeOAuthServer::Handle(const OAuthRequest& req, int* status, std::string* body) {
  std::lock_guard lock(mu_);
  requests_.push_back(req);
  auto fail = [&](int code, const std::string& error, const std::string& description) {
    *status = code;
    *body = nlohmann::json{{"error", error}, {"error_description", description}}.dump();
  };
  if (req.path.rfind("/federations/", 0) == 0) {
    *status = options_.preflight_status;
    *body = "";
    return;
  }
  if (req.path == "/oauth/userinfo") {
    if (!options_.userinfo_body.empty()) {
      *status = options_.userinfo_status;
      *body = options_.userinfo_body;
      return;
    }
    if (options_.userinfo_status != 200) {
      return fail(options_.userinfo_status, "server_error", "userinfo is unavailable");
    }
    *body = nlohmann::json{{"sub", options_.subject}}.dump();
    return;
  }
  if (req.path == "/oauth/attest_dpop") {
    if (req.method != "POST") return fail(405, "invalid_request", "POST only");
    if (options_.attest_status != 200) {
      return fail(options_.attest_status, "server_error", "attestation is unavailable");
    }
    *status = 200;
    *body = "";
    return;
  }
  if (req.path != "/oauth/token") return fail(404, "not_found", "no such path");
  if (req.method != "POST") return fail(405, "invalid_request", "POST only");
  std::string auth = req.Header("Authorization");
  if (!auth.empty() && options_.reject_basic_auth) {
    return fail(401, "invalid_client", "basic authentication is not accepted");
  }
  if (auth.empty() && req.Param("client_id").empty()) {
    return fail(401, "invalid_client", "client authentication missing");
  }
  std::string grant = req.Param("grant_type");
  if (grant == "authorization_code") {
    auto it = codes_.find(req.Param("code"));
    if (it == codes_.end()) return fail(400, "invalid_grant", "unknown code");
    CodeGrant g = it->second;
    if (B64Url(Sha(req.Param("code_verifier"), false)) != g.challenge) {
      return fail(400, "invalid_grant", "PKCE verification failed");
    }
    if (req.Param("redirect_uri") != g.redirect_uri) {
      return fail(400, "invalid_grant", "redirect_uri mismatch");
    }
    if (!g.dpop_jkt.empty()) {
      if (auto problem = CheckProof(req, g.dpop_jkt); !problem.empty()) {
        return fail(400, "invalid_dpop_proof", problem);
      }
    }
    codes_.erase(it);
    Issue(g.dpop_jkt, body);
    return;
  }
  if (grant == "refresh_token") {
    if (options_.refresh_status != 200) {
      return fail(options_.refresh_status, "invalid_grant", "refresh token revoked");
    }
    auto it = refresh_tokens_.find(req.Param("refresh_token"));
    if (it == refresh_tokens_.end()) return fail(400, "invalid_grant", "unknown refresh token");
    if (auto problem = CheckProof(req, it->second); !problem.empty()) {
      return fail(400, "invalid_dpop_proof", problem);
    }
    std::string jkt = it->second;
    Issue(jkt, body);
    return;
  }
  fail(400, "unsupported_grant_type", "unsupported grant type");
}

std::string FakeBrowser::Open(const std::string& url) {
  opened.push_back(url);
  if (mode == BrowserMode::kFail) return "no browser here";
  if (mode == BrowserMode::kNever) return "";
  size_t q = url.find('?');
  last_query = ParseQuery(q == std::string::npos ? "" : url.substr(q + 1));
  auto get = [&](const std::string& key) {
    auto it = last_query.find(key);
    return it == last_query.end() ? std::string() : it->second;
  };
  std::string redirect = get("redirect_uri");
  std::string code = "code-" + std::to_string(opened.size());
  if (server != nullptr) {
    server->RegisterCode(code, get("code_challenge"), redirect, get("dpop_jkt"));
  }
  // redirect = "http://<host:port>/auth/callback"
  std::string rest = redirect.substr(std::string("http://").size());
  std::string hostport = rest.substr(0, rest.find('/'));
  std::string path = rest.substr(hostport.size());
  std::string host = hostport.substr(0, hostport.rfind(':'));
  int port = std::stoi(hostport.substr(hostport.rfind(':') + 1));
  if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
  std::string state = get("state");
  std::string query;
  switch (mode) {
    case BrowserMode::kWrongState:
      query = "code=" + code + "&state=other";
      break;
    case BrowserMode::kTwoStates:
      query = "code=" + code + "&state=" + state + "&state=" + state;
      break;
    case BrowserMode::kNoCode:
      query = "state=" + state;
      break;
    default:
      query = "code=" + code + "&state=" + state;
  }
  int calls = mode == BrowserMode::kTwice ? 2 : 1;
  for (int i = 0; i < calls; ++i) {
    httplib::Client client(host, port);
    client.set_follow_location(false);
    auto res = client.Get(path + "?" + query);
    if (!res) return "callback failed: " + httplib::to_string(res.error());
    callback_statuses.push_back(res->status);
    callback_locations.push_back(res->get_header_value("Location"));
    callback_bodies.push_back(res->body);
  }
  return "";
}

}  // namespace tq::fakes
