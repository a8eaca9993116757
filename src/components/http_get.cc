#include "components/http_get.h"

#include <curl/curl.h>

#include <map>
#include <mutex>

#include "components/source.h"

namespace tq::components {
namespace {

struct Transfer {
  const framework::Context* ctx;
  const HeadFunc* head;
  const BodyFunc* body;
  CURL* curl;
  GetResponse response;
  bool head_done = false;
  lib::errors::Error sink_error;
};

void FinishHead(Transfer& t) {
  if (t.head_done) return;
  t.head_done = true;
  long code = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
  t.response.status = static_cast<int>(code);
  t.response.status_line = StatusLine(t.response.status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
      length >= 0) {
    t.response.content_length = length;
  }
  if (*t.head) (*t.head)(t.response);
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  FinishHead(t);
  const size_t n = size * count;
  if (*t.body) {
    if (lib::errors::Error err = (*t.body)(std::string_view(data, n))) {
      t.sink_error = err;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  return t.ctx->Done() ? 1 : 0;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string StatusLine(int code) {
  static const std::map<int, const char*> kReasons = {
      {200, "OK"},
      {201, "Created"},
      {204, "No Content"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {304, "Not Modified"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {408, "Request Timeout"},
      {410, "Gone"},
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

lib::errors::Result<GetResponse> HttpGet(const framework::Context& ctx, const std::string& url,
                                         const GetOptions& options, const HeadFunc& head,
                                         const BodyFunc& body) {
  if (lib::errors::Error err = CheckSource(url)) return err;
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return lib::errors::New("cannot start an HTTP transfer");
  Transfer t{.ctx = &ctx, .head = &head, .body = &body, .curl = curl};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // http stays possible only for loopback addresses, which CheckSource already required; a
  // redirect may only lead to https.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, IsLoopbackHTTP(url) ? "http" : "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  if (options.no_proxy) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (options.connect_timeout_seconds > 0) {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_seconds);
  }
  curl_slist* header_list = nullptr;
  for (const auto& [name, value] : options.headers) {
    header_list = curl_slist_append(header_list, (name + ": " + value).c_str());
  }
  if (header_list != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  char error_buffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);

  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) FinishHead(t);
  curl_slist_free_all(header_list);
  curl_easy_cleanup(curl);

  if (t.sink_error) return t.sink_error;
  if (code == CURLE_ABORTED_BY_CALLBACK) return lib::errors::New("context canceled");
  if (code != CURLE_OK) {
    std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    return lib::errors::Errorf("Get %q: %s", url, detail);
  }
  return t.response;
}

}  // namespace tq::components
