#include "lib/dynload/dynload.h"

#include <archive.h>
#include <curl/curl.h>
#include <gtest/gtest.h>

namespace tq::lib::dynload {
namespace {

TEST(DynloadTest, ForwardsToTheRealLibraries) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 1000L), CURLE_OK);
  long code = -1;
  EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
  EXPECT_EQ(code, 0);
  curl_easy_cleanup(curl);
  EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");

  archive* a = archive_read_new();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(archive_read_support_format_tar(a), ARCHIVE_OK);
  EXPECT_EQ(archive_read_free(a), ARCHIVE_OK);
}

TEST(DynloadTest, MissingLibraryOrSymbol) {
  EXPECT_EQ(Symbol("libtq-no-such-library.so.1", "f"), nullptr);
  EXPECT_STRNE(OpenError("libtq-no-such-library.so.1"), "");
  EXPECT_EQ(Symbol("libcurl.so.4", "tq_no_such_symbol"), nullptr);
  EXPECT_STREQ(OpenError("libcurl.so.4"), "");
}

}  // namespace
}  // namespace tq::lib::dynload
