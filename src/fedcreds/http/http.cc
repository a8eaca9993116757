#include "fedcreds/http/http.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <map>

#include "lib/errors/errors.h"

namespace tq::fedcreds::http {

namespace errors = lib::errors;

namespace {

std::mutex ca_mu;
std::string extra_ca;

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// Ends a transfer whose context ended.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const base::Context*>(user)->Err() ? 1 : 0;
}

CURLcode AddExtraRoot(CURL*, void* ssl_ctx, void* user) {
  const std::string& pem = *static_cast<const std::string*>(user);
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  BIO_free(bio);
  return CURLE_OK;
}

// "Post" for POST, as transfer errors name their operation.
std::string OpName(const std::string& method) {
  std::string op;
  for (size_t i = 0; i < method.size(); ++i) {
    op.push_back(i == 0 ? method[i] : static_cast<char>(std::tolower(method[i])));
  }
  return op;
}

}  // namespace

void Request::SetHeader(const std::string& name, std::string value) {
  std::erase_if(headers,
                [&](const auto& h) { return strcasecmp(h.first.c_str(), name.c_str()) == 0; });
  headers.emplace_back(name, std::move(value));
}

std::string Request::Header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  }
  return "";
}

std::string Request::Path() const {
  size_t scheme = url.find("://");
  size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (start == std::string::npos) return "";
  size_t end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string StatusText(int code) {
  static const std::map<int, const char*> kReasons = {
      {200, "OK"},
      {201, "Created"},
      {204, "No Content"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {409, "Conflict"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  auto it = kReasons.find(code);
  if (it == kReasons.end()) return std::to_string(code);
  return std::to_string(code) + " " + it->second;
}

errors::Result<Response> CurlTransport::RoundTrip(const base::Context& ctx, Request req) {
  if (auto err = ctx.Err()) return err;
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return errors::New("http: cannot start a transfer");
  Response resp;
  std::string ca;
  {
    std::lock_guard lock(ca_mu);
    ca = extra_ca;
  }
  curl_slist* headers = nullptr;
  for (const auto& [k, v] : req.headers)
    headers = curl_slist_append(headers, (k + ": " + v).c_str());
  headers = curl_slist_append(headers, "Expect:");
  if (req.Header("User-Agent").empty()) headers = curl_slist_append(headers, "User-Agent:");
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  if (req.method == "POST" || !req.body.empty()) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  } else if (req.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &resp.body);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ctx);
  if (!ca.empty()) {
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, AddExtraRoot);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &ca);
  }
  char message[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  CURLcode rc = curl_easy_perform(c);
  curl_slist_free_all(headers);
  if (rc == CURLE_ABORTED_BY_CALLBACK && ctx.Err()) {
    return errors::Errorf("%s %q: %w", OpName(req.method), req.url, ctx.Err());
  }
  if (rc != CURLE_OK) {
    return errors::Errorf("%s %q: %s", OpName(req.method), req.url,
                          message[0] != 0 ? std::string(message) : curl_easy_strerror(rc));
  }
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  resp.status = static_cast<int>(code);
  resp.status_text = StatusText(resp.status);
  return resp;
}

std::shared_ptr<Transport> DefaultTransport() {
  static const std::shared_ptr<Transport> transport = std::make_shared<CurlTransport>();
  return transport;
}

std::shared_ptr<Transport> Client::transport() const {
  std::lock_guard lock(mu_);
  return transport_;
}

void Client::set_transport(std::shared_ptr<Transport> transport) {
  std::lock_guard lock(mu_);
  transport_ = std::move(transport);
}

errors::Result<Response> Client::Do(const base::Context& ctx, Request req) const {
  return transport()->RoundTrip(ctx, std::move(req));
}

Client& SignInClient() {
  static Client* client = new Client();
  return *client;
}

void SetExtraRootCaForTesting(std::string pem) {
  std::lock_guard lock(ca_mu);
  extra_ca = std::move(pem);
}

}  // namespace tq::fedcreds::http
