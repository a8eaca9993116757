#include "lib/errors/os_errors.h"

#include <cerrno>
#include <cstring>

namespace tq::lib::errors {

const Error& ErrNotExist() {
  static const Error* const kErr = new Error(New("file does not exist"));
  return *kErr;
}
const Error& ErrExist() {
  static const Error* const kErr = new Error(New("file already exists"));
  return *kErr;
}
const Error& ErrPermission() {
  static const Error* const kErr = new Error(New("permission denied"));
  return *kErr;
}
const Error& ErrClosed() {
  static const Error* const kErr = new Error(New("file already closed"));
  return *kErr;
}

std::string ErrnoText(int errno_value) {
  char buf[256];
  // GNU strerror_r returns the message, not necessarily in buf.
  const char* text = strerror_r(errno_value, buf, sizeof buf);
  std::string s = text != nullptr ? text : "";
  if (s.empty() || s.rfind("Unknown error", 0) == 0) return "errno " + std::to_string(errno_value);
  if (s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

ErrnoError::ErrnoError(int errno_value) : Node(ErrnoText(errno_value)), errno_(errno_value) {}

bool ErrnoError::Is(const Error& target) const {
  if (target == ErrPermission()) return errno_ == EACCES || errno_ == EPERM;
  if (target == ErrExist()) return errno_ == EEXIST || errno_ == ENOTEMPTY;
  if (target == ErrNotExist()) return errno_ == ENOENT;
  return false;
}

Error NewErrnoError(int errno_value) { return Make<ErrnoError>(errno_value); }

PathError::PathError(std::string op, std::string path, Error err)
    : Node(op + " " + path + ": " + err.Text()),
      op_(std::move(op)),
      path_(std::move(path)),
      err_(std::move(err)) {}

Error NewPathError(std::string op, std::string path, int errno_value) {
  return Make<PathError>(std::move(op), std::move(path), NewErrnoError(errno_value));
}

Error NewPathError(std::string op, std::string path, Error err) {
  return Make<PathError>(std::move(op), std::move(path), std::move(err));
}

LinkError::LinkError(std::string op, std::string old_path, std::string new_path, Error err)
    : Node(op + " " + old_path + " " + new_path + ": " + err.Text()),
      op_(std::move(op)),
      old_path_(std::move(old_path)),
      new_path_(std::move(new_path)),
      err_(std::move(err)) {}

Error NewLinkError(std::string op, std::string old_path, std::string new_path, int errno_value) {
  return Make<LinkError>(std::move(op), std::move(old_path), std::move(new_path),
                         NewErrnoError(errno_value));
}

}  // namespace tq::lib::errors
