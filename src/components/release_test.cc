#include "components/release.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "components/archive.h"
#include "components/progress.h"
#include "fakes/release/fake_release.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::components {
namespace {

TEST(ReleaseTest, ForPlatform) {
  struct Case {
    const char* name;
    const char* os;
    const char* url;
    const char* archive;
    const char* executable;
  };
  const Case cases[] = {
      {"tq", "windows", "https://s/release/1.2.3/windows/386/tq.exe", "", "tq.exe"},
      {"tq", "linux", "https://s/release/1.2.3/linux/386/tq", "", "tq"},
      {"tqp", "linux", "https://s/release/1.2.3/linux/386/tqp",
       "https://s/release/1.2.3/linux/386/tqp_1.2.3_linux_386.tar.gz", "tqp"},
      {"tqp", "windows", "https://s/release/1.2.3/windows/386/tqp.exe",
       "https://s/release/1.2.3/windows/386/tqp_1.2.3_windows_386.zip", "tqp.exe"},
  };
  for (const Case& c : cases) {
    Artifact a = ForPlatform(c.name, "https://s", "1.2.3", c.os, "386");
    EXPECT_EQ(a.url, c.url);
    EXPECT_EQ(a.archive_url, c.archive);
    EXPECT_EQ(a.executable, c.executable);
    EXPECT_EQ(a.checksum_url, std::string(c.url) + ".sha256");
  }
}

TEST(ReleaseTest, ProgressSizes) {
  EXPECT_EQ(ProgressBar::Size(12), "12.0b");
  EXPECT_EQ(ProgressBar::Size(1536), "1.5KiB");
  EXPECT_EQ(ProgressBar::Size(3 * 1024 * 1024), "3.0MiB");
  EXPECT_EQ(ProgressBar::Size(2048, true), " 2.0 KiB");
}

class DownloadTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  Artifact Tq() { return ForPlatform("tq", server_.URL(), "1.53.0", "linux", "amd64"); }
  Artifact Tqp() { return ForPlatform("tqp", server_.URL(), "1.53.0", "linux", "amd64"); }
  std::string Read(const std::string& path) { return fs_.ReadFile(path).value_or("<missing>"); }

  fakes::FakeReleaseServer server_;
  lib::fs::TestDir dir_;
  lib::fs::RealFileSystem fs_;
  std::ostringstream err_;
  framework::Context ctx_ = framework::Context::Background();
};

TEST_F(DownloadTest, UnknownLengthShowsASpinnerAndEndsWithACompletedLine) {
  const std::string body(5000, 'x');
  const std::string path = "/release/1.53.0/linux/amd64/tq";
  server_.SetExecutable(path, body);
  server_.SetFile(path, body, 200, /*chunked=*/true);
  ASSERT_FALSE(Tq().Download(ctx_, dir_ / "tq", 0755, err_, /*progress=*/true));
  EXPECT_EQ(Read(dir_ / "tq"), body);
  const std::string shown = err_.str();
  EXPECT_NE(shown.find("\rDownloading update ⠋ "), std::string::npos) << shown;
  // The last line holds the text, the counter and the speed, without spinner or bar.
  const std::string last = shown.substr(shown.rfind('\r'));
  EXPECT_EQ(last.rfind("\rDownloading update 4.9KiB | ", 0), 0u) << last;
  EXPECT_EQ(shown.back(), '\n');
}

TEST_F(DownloadTest, KnownLengthDrawsABar) {
  const std::string path = "/release/1.53.0/linux/amd64/tq";
  server_.SetExecutable(path, std::string(2048, 'y'));
  ASSERT_FALSE(Tq().Download(ctx_, dir_ / "tq", 0755, err_, /*progress=*/true));
  EXPECT_NE(err_.str().find("\rDownloading update [-"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("\rDownloading update 2.0KiB / 2.0KiB | "), std::string::npos);
}

TEST_F(DownloadTest, ServerStatusFailsTheDownload) {
  const std::string path = "/release/1.53.0/linux/amd64/tq";
  server_.SetExecutable(path, "x");
  server_.SetFile(path, "", 500);
  lib::errors::Error err = Tq().Download(ctx_, dir_ / "tq", 0755, err_, false);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "failed to fetch update: " + server_.URL() + path +
                            " returned 500 Internal Server Error");
}

// A tar.gz archive of (name, content, type) entries.
std::string TarGz(const std::vector<std::tuple<std::string, std::string, unsigned>>& entries) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_set_bytes_in_last_block(a, 1);  // no padding after the gzip trailer
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* user, const void* data, size_t n) -> la_ssize_t {
        static_cast<std::string*>(user)->append(static_cast<const char*>(data), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const auto& [name, content, type] : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, type);
    archive_entry_set_perm(e, 0755);
    if (type == AE_IFLNK) {
      archive_entry_set_symlink(e, "elsewhere");
    } else {
      archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    }
    archive_write_header(a, e);
    if (type == AE_IFREG) archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

TEST_F(DownloadTest, SisterToolArchives) {
  const std::string exe_path = "/release/1.53.0/linux/amd64/tqp";
  const std::string archive_path = "/release/1.53.0/linux/amd64/tqp_1.53.0_linux_amd64.tar.gz";
  server_.SetExecutable(exe_path, "plain binary");
  const std::string good =
      TarGz({{"docs/tqp", "not me", AE_IFREG}, {"tqp", "packed binary", AE_IFREG}});

  struct Case {
    const char* name;
    std::string archive;  // empty: the archive is missing (404)
    const char* expect_content;
    const char* error;  // a part of the error; empty: success
  };
  std::string damaged = good;
  damaged[damaged.size() - 5] ^= 0x55;  // inside the gzip trailer's checksum
  const Case cases[] = {
      {"packed", good, "packed binary", ""},
      {"no archive: plain executable", "", "plain binary", ""},
      {"symlink", TarGz({{"tqp", "", AE_IFLNK}}), nullptr,
       "expected one regular tar member \"tqp\""},
      {"twice", TarGz({{"tqp", "a", AE_IFREG}, {"tqp", "b", AE_IFREG}}), nullptr,
       "expected one regular tar member \"tqp\""},
      {"missing", TarGz({{"bin/tqp", "a", AE_IFREG}}), nullptr,
       "archive is missing executable \"tqp\""},
      {"damaged trailer", damaged, nullptr, "checking gzip trailer: "},
  };
  for (const Case& c : cases) {
    if (c.archive.empty()) {
      server_.SetFile(archive_path, "", 404);
    } else {
      server_.SetFile(archive_path, c.archive);
      server_.SetFile(exe_path + ".sha256", fakes::FakeReleaseServer::SHA256Hex("packed binary"));
    }
    if (c.archive.empty()) server_.SetExecutable(exe_path, "plain binary");
    lib::errors::Error err = Tqp().Download(ctx_, dir_ / "tqp", 0755, err_, false);
    if (*c.error == '\0') {
      ASSERT_FALSE(err) << c.name << ": " << err;
      EXPECT_EQ(Read(dir_ / "tqp"), c.expect_content) << c.name;
    } else {
      ASSERT_TRUE(err) << c.name;
      EXPECT_NE(err.Text().find(c.error), std::string::npos) << c.name << ": " << err;
      EXPECT_EQ(err.Text().rfind("extracting tqp from " + server_.URL() + archive_path + ": ", 0),
                0u)
          << c.name << ": " << err;
    }
    EXPECT_EQ(fs_.ReadDir(dir_.path())->size(), 1u) << c.name;  // no temporary archive left
  }
}

}  // namespace
}  // namespace tq::components
