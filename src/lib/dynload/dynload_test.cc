#include "lib/dynload/dynload.h"

#include <archive.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <libssh/libssh.h>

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

TEST(DynloadTest, EverySshEntryPointResolves) {
  ssh_session session = ssh_new();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(ssh_options_set(session, SSH_OPTIONS_HOST, "127.0.0.1"), SSH_OK);
  EXPECT_EQ(ssh_key_type_from_name("ssh-ed25519"), SSH_KEYTYPE_ED25519);
  ssh_free(session);
  for (const char* name :
       {"ssh_channel_close", "ssh_channel_free", "ssh_channel_is_closed", "ssh_channel_is_eof",
        "ssh_channel_new", "ssh_channel_open_session", "ssh_channel_read_nonblocking",
        "ssh_channel_write", "ssh_connect", "ssh_disconnect", "ssh_free", "ssh_get_error",
        "ssh_get_fd", "ssh_get_server_publickey", "ssh_key_free", "ssh_key_type_from_name",
        "ssh_new", "ssh_options_set", "ssh_pki_copy_cert_to_privkey",
        "ssh_pki_export_privkey_to_pubkey", "ssh_pki_export_pubkey_base64",
        "ssh_pki_import_cert_base64", "ssh_pki_import_privkey_base64", "ssh_string_free_char",
        "ssh_userauth_publickey"}) {
    EXPECT_NE(Symbol("libssh.so.4", name), nullptr) << name;
  }
}

TEST(DynloadTest, MissingLibraryOrSymbol) {
  EXPECT_EQ(Symbol("libtq-no-such-library.so.1", "f"), nullptr);
  EXPECT_STRNE(OpenError("libtq-no-such-library.so.1"), "");
  EXPECT_EQ(Symbol("libcurl.so.4", "tq_no_such_symbol"), nullptr);
  EXPECT_STREQ(OpenError("libcurl.so.4"), "");
}

}  // namespace
}  // namespace tq::lib::dynload
