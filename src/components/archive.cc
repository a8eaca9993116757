#include "components/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "lib/errors/os_errors.h"

namespace tq::components {
namespace {

using lib::errors::Error;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

Error ArchiveError(archive* a) {
  const char* text = archive_error_string(a);
  return lib::errors::New(text != nullptr ? text : "unknown archive error");
}

Error WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return lib::errors::NewErrnoError(errno);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

// Streams the current entry's data into `out`; libarchive checks the member's CRC as it reads.
Error CopyEntry(archive* a, int out) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n < 0) return ArchiveError(a);
    if (n == 0) return {};
    if (Error err = WriteAll(out, buffer.data(), static_cast<size_t>(n))) return err;
  }
}

// Inflates a gzip file for libarchive's tar reader. zlib checks the trailer's CRC-32 and length
// when the stream ends, which libarchive's own gzip filter does not.
class GzipSource {
 public:
  explicit GzipSource(int fd) : fd_(fd), in_(64 * 1024), out_(64 * 1024) {
    ok_ = inflateInit2(&z_, 16 + MAX_WBITS) == Z_OK;
    if (!ok_) err_ = lib::errors::New("zlib initialisation failed");
  }
  ~GzipSource() {
    if (ok_) inflateEnd(&z_);
    ::close(fd_);
  }
  // The stream's failure once it has been reported.
  Error error() const { return pending_ ? Error() : err_; }

  // The next inflated bytes: size 0 at the end, -1 on failure (see error()).
  ssize_t Next(const void** data) {
    if (err_ && !pending_) return -1;
    if (pending_) {
      pending_ = false;
      return -1;
    }
    while (!ended_) {
      if (z_.avail_in == 0) {
        ssize_t n = ::read(fd_, in_.data(), in_.size());
        if (n < 0) {
          if (errno == EINTR) continue;
          err_ = lib::errors::NewErrnoError(errno);
          return -1;
        }
        if (n == 0) {
          err_ = lib::errors::New("unexpected EOF");
          return -1;
        }
        z_.next_in = reinterpret_cast<Bytef*>(in_.data());
        z_.avail_in = static_cast<uInt>(n);
      }
      z_.next_out = reinterpret_cast<Bytef*>(out_.data());
      z_.avail_out = static_cast<uInt>(out_.size());
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        ended_ = true;
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        // The bytes inflated before a bad trailer are still handed out; the error comes next.
        err_ = lib::errors::Errorf("gzip: %s", z_.msg != nullptr ? z_.msg : "invalid data");
        const size_t produced = out_.size() - z_.avail_out;
        if (produced == 0) return -1;
        pending_ = true;
        *data = out_.data();
        return static_cast<ssize_t>(produced);
      }
      const size_t produced = out_.size() - z_.avail_out;
      if (produced > 0) {
        *data = out_.data();
        return static_cast<ssize_t>(produced);
      }
    }
    return 0;
  }

  // Reads the rest of the stream, which verifies the trailer.
  Error Drain() {
    const void* data = nullptr;
    for (;;) {
      ssize_t n = Next(&data);
      if (n < 0) return error();
      if (n == 0) return {};
    }
  }

  static la_ssize_t Read(archive*, void* user, const void** data) {
    ssize_t n = static_cast<GzipSource*>(user)->Next(data);
    return n < 0 ? ARCHIVE_FATAL : static_cast<la_ssize_t>(n);
  }

 private:
  int fd_;
  z_stream z_{};
  bool ok_ = false;
  bool ended_ = false;
  bool pending_ = false;
  std::vector<char> in_;
  std::vector<char> out_;
  Error err_;
};

}  // namespace

Error ExtractExecutable(const std::string& archive_path, bool zip, const std::string& executable,
                        int out) {
  std::unique_ptr<GzipSource> gzip;
  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  if (zip) {
    archive_read_support_format_zip_seekable(a.get());
    if (archive_read_open_filename(a.get(), archive_path.c_str(), 64 * 1024) != ARCHIVE_OK) {
      return lib::errors::Errorf("opening zip archive: %w", ArchiveError(a.get()));
    }
  } else {
    int fd = ::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return lib::errors::Errorf("opening gzip stream: %w",
                                 lib::errors::NewPathError("open", archive_path, errno));
    }
    gzip = std::make_unique<GzipSource>(fd);
    if (gzip->error()) return lib::errors::Errorf("opening gzip stream: %w", gzip->error());
    archive_read_support_format_tar(a.get());
    if (archive_read_open(a.get(), gzip.get(), nullptr, &GzipSource::Read, nullptr) != ARCHIVE_OK) {
      if (gzip->error()) return lib::errors::Errorf("opening gzip stream: %w", gzip->error());
      return lib::errors::Errorf("reading tar header: %w", ArchiveError(a.get()));
    }
  }
  const char* kind = zip ? "zip" : "tar";
  bool found = false;
  for (;;) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) {
      // A damaged gzip trailer shows up once the executable has been read.
      if (found && gzip && gzip->error()) {
        return lib::errors::Errorf("checking gzip trailer: %w", gzip->error());
      }
      return lib::errors::Errorf("reading %s header: %w", kind,
                                 gzip && gzip->error() ? gzip->error() : ArchiveError(a.get()));
    }
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr || executable != name) continue;
    if (found || archive_entry_filetype(entry) != AE_IFREG ||
        archive_entry_hardlink(entry) != nullptr) {
      return lib::errors::Errorf("expected one regular %s member %q", kind, executable);
    }
    found = true;
    if (Error err = CopyEntry(a.get(), out)) {
      return lib::errors::Errorf("reading %s member %q: %w", kind, executable, err);
    }
  }
  if (!found) return lib::errors::Errorf("archive is missing executable %q", executable);
  if (gzip) {
    if (Error err = gzip->Drain()) return lib::errors::Errorf("checking gzip trailer: %w", err);
  }
  return {};
}

}  // namespace tq::components
