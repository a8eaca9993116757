#include "components/release.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "components/archive.h"
#include "components/http_get.h"
#include "components/progress.h"
#include "lib/errors/os_errors.h"

namespace tq::components {
namespace {

using lib::errors::Error;

// The status of a fetch that reached the server, with its error.
struct Fetched {
  int status = 0;
  Error err;
};

Error WriteFd(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return lib::errors::NewErrnoError(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// One GET of `url` into `fd`, with the progress display when asked.
Fetched DownloadTo(const framework::Context& ctx, const std::string& url, bool identity, int fd,
                   std::ostream& err, bool progress) {
  GetOptions options;
  if (identity) options.headers.emplace_back("Accept-Encoding", "identity");
  std::optional<ProgressBar> bar;
  bool ok_status = false;
  Error copy_err;
  auto head = [&](const GetResponse& response) {
    ok_status = response.status == 200;
    if (!ok_status) return;
    if (progress) {
      bar.emplace(err, response.content_length, StderrColumns());
    } else {
      err << "Downloading update…\n";
      err.flush();
    }
  };
  auto body = [&](std::string_view data) -> Error {
    if (!ok_status) return {};  // the body of an error answer is not kept
    if (Error e = WriteFd(fd, data)) {
      copy_err = e;
      return e;
    }
    if (bar) bar->Add(static_cast<int64_t>(data.size()));
    return {};
  };
  auto response = HttpGet(ctx, url, options, head, body);
  if (!response.ok()) {
    if (bar) bar->Abort();
    if (ok_status) {
      return {200, lib::errors::Errorf(
                       "error downloading %s: %w", url,
                       lib::errors::Errorf("copying response body: %w", response.error()))};
    }
    return {0, lib::errors::Errorf("error fetching update: %w", response.error())};
  }
  if (response->status != 200) {
    return {response->status, lib::errors::Errorf("failed to fetch update: %s returned %s", url,
                                                  response->status_line)};
  }
  if (bar) bar->Complete();
  return {200, {}};
}

// The published digest: the first word of the checksum file, 64 hex digits.
lib::errors::Result<std::string> FetchChecksum(const framework::Context& ctx,
                                               const std::string& url) {
  std::string text;
  auto response = HttpGet(ctx, url, GetOptions(), HeadFunc(), [&](std::string_view data) {
    if (text.size() + data.size() > 4096) return lib::errors::New("checksum file too large");
    text.append(data);
    return Error();
  });
  if (!response.ok()) return lib::errors::Errorf("fetching checksum %s: %w", url, response.error());
  if (response->status != 200) {
    return lib::errors::Errorf("failed to fetch checksum: %s returned %s", url,
                               response->status_line);
  }
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  size_t end = start;
  while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
  std::string digest = text.substr(start, end - start);
  if (digest.size() != 64 ||
      (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))) {
    return lib::errors::Errorf("malformed checksum file %s", url);
  }
  for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return digest;
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// The archive route of the sister tool: fetch the archive into a temporary file beside the
// destination and unpack the executable; a missing archive falls back to the executable.
Error WriteFromArchive(const framework::Context& ctx, const Artifact& artifact,
                       const std::string& path, int fd, std::ostream& err, bool progress) {
  const size_t slash = path.rfind('/');
  std::string tmpl = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
                     "/.tqp-archive-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int tmp = ::mkstemp(name.data());
  if (tmp < 0) {
    return lib::errors::Errorf("creating temporary archive: %w",
                               lib::errors::NewPathError("open", tmpl, errno));
  }
  const std::string tmp_path(name.data());
  FdCloser closer{tmp};
  Error result;
  Fetched fetched = DownloadTo(ctx, artifact.archive_url, true, tmp, err, progress);
  if (!fetched.err) {
    const bool zip = artifact.archive_url.ends_with(".zip");
    if (Error e = ExtractExecutable(tmp_path, zip, artifact.executable, fd)) {
      result = lib::errors::Errorf("extracting %s from %s: %w", artifact.executable,
                                   artifact.archive_url, e);
    }
  } else if (fetched.status == 404) {
    result = DownloadTo(ctx, artifact.url, false, fd, err, progress).err;
  } else {
    result = fetched.err;
  }
  ::unlink(tmp_path.c_str());
  return result;
}

}  // namespace

Artifact ForPlatform(const std::string& bin_name, const std::string& source,
                     const std::string& version, const std::string& os, const std::string& arch) {
  const std::string folder = source + "/release/" + version + "/" + os + "/" + arch + "/";
  std::string executable = bin_name;
  std::string suffix = ".tar.gz";
  if (os == "windows") {
    executable += ".exe";
    suffix = ".zip";
  }
  Artifact artifact;
  artifact.executable = executable;
  artifact.url = folder + executable;
  artifact.checksum_url = artifact.url + ".sha256";
  if (bin_name == "tqp") {
    artifact.archive_url = folder + "tqp_" + version + "_" + os + "_" + arch + suffix;
  }
  return artifact;
}

lib::errors::Result<std::string> FileSHA256(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return lib::errors::NewPathError("open", path, errno);
  FdCloser closer{fd};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return lib::errors::NewPathError("read", path, errno);
    }
    if (n == 0) break;
    EVP_DigestUpdate(md.get(), buffer.data(), static_cast<size_t>(n));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(md.get(), digest, &size);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

Error Artifact::Download(const framework::Context& ctx, const std::string& path, mode_t mode,
                         std::ostream& err, bool progress) const {
  // The digest first: without a published one nothing is downloaded.
  const std::string checksum_from = checksum_url.empty() ? url + ".sha256" : checksum_url;
  auto expected = FetchChecksum(ctx, checksum_from);
  if (!expected.ok()) return expected.error();

  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    return lib::errors::Errorf("opening staged executable: %w",
                               lib::errors::NewPathError("open", path, errno));
  }
  Error write_err = archive_url.empty() ? DownloadTo(ctx, url, false, fd, err, progress).err
                                        : WriteFromArchive(ctx, *this, path, fd, err, progress);
  Error close_err;
  if (::close(fd) != 0) close_err = lib::errors::NewPathError("close", path, errno);
  if (write_err && close_err) return lib::errors::Join({write_err, close_err});
  if (write_err) return write_err;
  if (close_err) return close_err;

  auto actual = FileSHA256(path);
  if (!actual.ok()) return lib::errors::Errorf("verifying checksum: %w", actual.error());
  if (*actual != *expected) {
    return lib::errors::Errorf(
        "checksum mismatch for %s: the release store publishes %s, the "
        "download has %s",
        url, *expected, *actual);
  }
  return {};
}

}  // namespace tq::components
