#include "sdk/credentials/metadata_http.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

#include "lib/gofmt/quote.h"

namespace tq::sdk::credentials {
namespace {

using lib::errors::Error;
using lib::errors::Errorf;
using lib::errors::New;
using lib::errors::Result;
using Steady = std::chrono::steady_clock;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "";
  }
}

// State shared with curl's callbacks during one attempt.
struct Transfer {
  const Context* ctx = nullptr;
  Steady::time_point started;
  std::chrono::milliseconds header_timeout{0};
  bool head_done = false;
  bool header_timed_out = false;
  bool ended_by_context = false;
  HttpResponse response;
};

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string line = Trim(std::string_view(data, size * n));
  if (line.rfind("HTTP/", 0) == 0) {
    // A new head (after a redirect or an interim answer) replaces the last.
    t->response.headers.clear();
    const size_t sp = line.find(' ');
    t->response.proto = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp + 1));
    t->response.status_text = rest;
  } else if (line.empty()) {
    t->head_done = true;
  } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
    t->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return size * n;
}

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  static_cast<Transfer*>(user)->response.body.append(data, size * n);
  return size * n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->ctx->Err()) {
    t->ended_by_context = true;
    return 1;
  }
  if (!t->head_done && Steady::now() - t->started > t->header_timeout) {
    t->header_timed_out = true;
    return 1;
  }
  return 0;
}

const std::string* FindHeader(const HttpResponse& r, std::string_view name) {
  for (const auto& [key, value] : r.headers) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return &value;
    }
  }
  return nullptr;
}

}  // namespace

std::string HttpResponse::Head() const {
  std::string out = proto + " " + status_text + "\n";
  for (const auto& [key, value] : headers) out += key + ": " + value + "\n";
  return out;
}

bool ParseRetryAfter(const std::string& value, std::chrono::system_clock::time_point now,
                     std::chrono::nanoseconds* delay) {
  const std::string v = Trim(value);
  if (v.empty()) return false;
  if (std::all_of(v.begin(), v.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    if (v.size() > 9) return false;
    *delay = std::chrono::seconds(std::stoll(v));
    return true;
  }
  const time_t at = curl_getdate(v.c_str(), nullptr);
  if (at == -1) return false;
  const auto when = std::chrono::system_clock::from_time_t(at);
  *delay = when > now ? std::chrono::duration_cast<std::chrono::nanoseconds>(when - now)
                      : std::chrono::nanoseconds(0);
  return true;
}

RetryingHttpClient::RetryingHttpClient(HttpClientSettings settings,
                                       std::shared_ptr<lib::clock::Clock> clock)
    : settings_(settings), clock_(std::move(clock)) {
  GlobalInit();
}

Result<HttpResponse> RetryingHttpClient::Attempt(const Context& ctx, const std::string& url,
                                                 const std::vector<Header>& headers,
                                                 bool* retryable) const {
  *retryable = false;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return New("curl: cannot make a transfer");
  curl_slist* list = nullptr;
  for (const auto& [key, value] : headers)
    list = curl_slist_append(list, (key + ": " + value).c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> list_guard(list, curl_slist_free_all);

  Transfer t;
  t.ctx = &ctx;
  t.started = Steady::now();
  t.header_timeout = settings_.response_header_timeout;
  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.dial_timeout.count()));
  curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 0L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (const auto deadline = ctx.Deadline()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *deadline - std::chrono::system_clock::now());
    if (left.count() <= 0) return Context::DeadlineExceeded();
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  }

  const CURLcode code = curl_easy_perform(c);
  if (t.ended_by_context || (code == CURLE_OPERATION_TIMEDOUT && ctx.Err())) {
    return Errorf("Get %s: %w", lib::gofmt::Quote(url),
                  ctx.Err() ? ctx.Err() : Context::Canceled());
  }
  if (code != CURLE_OK) {
    std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    if (t.header_timed_out) detail = "timeout awaiting response headers";
    *retryable = code != CURLE_TOO_MANY_REDIRECTS && code != CURLE_UNSUPPORTED_PROTOCOL &&
                 code != CURLE_URL_MALFORMAT && code != CURLE_PEER_FAILED_VERIFICATION &&
                 code != CURLE_WEIRD_SERVER_REPLY;
    return Errorf("Get %s: %s", lib::gofmt::Quote(url), detail);
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  t.response.status = static_cast<int>(status);
  // Keep the wire's reason phrase; fill in the usual one when it sent none.
  if (t.response.status_text.size() <= 3) {
    t.response.status_text = std::to_string(status) + " " + ReasonPhrase(static_cast<int>(status));
  }
  *retryable = status == 429 || status == 0 || (status >= 500 && status != 501);
  return std::move(t.response);
}

Result<HttpResponse> RetryingHttpClient::Get(const Context& ctx, const std::string& url,
                                             const std::vector<Header>& headers) const {
  for (int attempt = 0;; ++attempt) {
    bool retryable = false;
    Result<HttpResponse> result = Attempt(ctx, url, headers, &retryable);
    if (Error err = ctx.Err()) return result.ok() ? err : result.error();
    if (!retryable) return result;
    if (attempt >= settings_.retry_max) {
      if (!result.ok()) {
        return Errorf("GET %s giving up after %d attempt(s): %w", url, attempt + 1, result.error());
      }
      return Errorf("GET %s giving up after %d attempt(s)", url, attempt + 1);
    }
    std::chrono::nanoseconds wait{0};
    if (result.ok() && (result->status == 429 || result->status == 503)) {
      if (const std::string* value = FindHeader(*result, "Retry-After")) {
        std::chrono::nanoseconds delay;
        if (ParseRetryAfter(*value, std::chrono::system_clock::now(), &delay)) wait = delay;
      }
    }
    if (wait.count() > 0) {
      const auto deadline = ctx.Deadline();
      if (deadline && std::chrono::system_clock::now() + wait > *deadline) {
        return Context::DeadlineExceeded();
      }
      std::stop_source ended;
      auto registration = ctx.OnDone([ended]() mutable { ended.request_stop(); });
      std::unique_ptr<lib::clock::Timer> timer = clock_->NewTimer(wait);
      if (!timer->C().Receive(ended.get_token()))
        return ctx.Err() ? ctx.Err() : Context::Canceled();
    }
  }
}

}  // namespace tq::sdk::credentials
