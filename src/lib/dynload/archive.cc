// The libarchive entry points that the self-update's unpacking calls, forwarded to
// libarchive.so.13 opened on first use. When the library is missing, archive_read_new returns
// null, which the caller reports.
#include <archive.h>
#include <archive_entry.h>

#include "lib/dynload/dynload.h"

namespace {

constexpr const char kLibarchive[] = "libarchive.so.13";

#define TQ_ARCHIVE_FN(name) TQ_DYNLOAD_REAL(kLibarchive, name)

}  // namespace

extern "C" {

struct archive* archive_read_new(void) {
  TQ_ARCHIVE_FN(archive_read_new);
  return real ? real() : nullptr;
}

int archive_read_free(struct archive* a) {
  TQ_ARCHIVE_FN(archive_read_free);
  return real && a ? real(a) : ARCHIVE_OK;
}

const char* archive_error_string(struct archive* a) {
  TQ_ARCHIVE_FN(archive_error_string);
  return real ? real(a) : "libarchive is not available";
}

la_ssize_t archive_read_data(struct archive* a, void* buffer, size_t size) {
  TQ_ARCHIVE_FN(archive_read_data);
  return real ? real(a, buffer, size) : ARCHIVE_FATAL;
}

int archive_read_support_format_zip_seekable(struct archive* a) {
  TQ_ARCHIVE_FN(archive_read_support_format_zip_seekable);
  return real ? real(a) : ARCHIVE_FATAL;
}

int archive_read_support_format_tar(struct archive* a) {
  TQ_ARCHIVE_FN(archive_read_support_format_tar);
  return real ? real(a) : ARCHIVE_FATAL;
}

int archive_read_open_filename(struct archive* a, const char* path, size_t block_size) {
  TQ_ARCHIVE_FN(archive_read_open_filename);
  return real ? real(a, path, block_size) : ARCHIVE_FATAL;
}

int archive_read_open(struct archive* a, void* client_data, archive_open_callback* opener,
                      archive_read_callback* reader, archive_close_callback* closer) {
  TQ_ARCHIVE_FN(archive_read_open);
  return real ? real(a, client_data, opener, reader, closer) : ARCHIVE_FATAL;
}

int archive_read_next_header(struct archive* a, struct archive_entry** entry) {
  TQ_ARCHIVE_FN(archive_read_next_header);
  return real ? real(a, entry) : ARCHIVE_FATAL;
}

const char* archive_entry_pathname(struct archive_entry* entry) {
  TQ_ARCHIVE_FN(archive_entry_pathname);
  return real ? real(entry) : nullptr;
}

__LA_MODE_T archive_entry_filetype(struct archive_entry* entry) {
  TQ_ARCHIVE_FN(archive_entry_filetype);
  return real ? real(entry) : 0;
}

const char* archive_entry_hardlink(struct archive_entry* entry) {
  TQ_ARCHIVE_FN(archive_entry_hardlink);
  return real ? real(entry) : nullptr;
}

}  // extern "C"
