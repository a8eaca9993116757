// libcurl's entry points that tq calls, forwarded to libcurl.so.4 opened on first use. Callers
// keep the ordinary curl API; when the library is missing, curl_global_init fails and
// curl_easy_init returns null, which every caller already handles.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <cstdarg>

#include "lib/dynload/dynload.h"

namespace {

constexpr const char kLibcurl[] = "libcurl.so.4";

#define TQ_CURL_FN(name) TQ_DYNLOAD_REAL(kLibcurl, name)

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  TQ_CURL_FN(curl_global_init);
  return real ? real(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  TQ_CURL_FN(curl_easy_init);
  return real ? real() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  TQ_CURL_FN(curl_easy_cleanup);
  if (real && curl) real(curl);
}

CURLcode curl_easy_perform(CURL* curl) {
  TQ_CURL_FN(curl_easy_perform);
  return real ? real(curl) : CURLE_FAILED_INIT;
}

// Every option and info item takes exactly one argument: a long, a curl_off_t, a pointer or a
// function pointer, all passed the same way on the platforms tq builds for.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  TQ_CURL_FN(curl_easy_setopt);
  va_list args;
  va_start(args, option);
  void* value = va_arg(args, void*);
  va_end(args);
  return real ? real(curl, option, value) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  TQ_CURL_FN(curl_easy_getinfo);
  va_list args;
  va_start(args, info);
  void* value = va_arg(args, void*);
  va_end(args);
  return real ? real(curl, info, value) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
  TQ_CURL_FN(curl_easy_strerror);
  return real ? real(code) : "libcurl is not available";
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
  TQ_CURL_FN(curl_slist_append);
  return real ? real(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
  TQ_CURL_FN(curl_slist_free_all);
  if (real) real(list);
}

time_t curl_getdate(const char* text, const time_t* unused) {
  TQ_CURL_FN(curl_getdate);
  return real ? real(text, unused) : -1;
}

}  // extern "C"
