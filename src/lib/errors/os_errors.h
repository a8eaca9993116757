// Operating-system errors with Go's texts: errno values, failures of an
// operation on a path, and the sentinels they match.
#pragma once

#include <string>

#include "lib/errors/errors.h"

namespace tq::lib::errors {

// Sentinels for Is: "file does not exist", "file already exists",
// "permission denied", "file already closed".
const Error& ErrNotExist();
const Error& ErrExist();
const Error& ErrPermission();
const Error& ErrClosed();

// Go's text of an errno value: the C library's message with its first letter
// in lower case ("no such file or directory"); "errno N" for unknown values.
std::string ErrnoText(int errno_value);

// An errno value. It Is ErrNotExist for ENOENT, ErrExist for EEXIST and
// ENOTEMPTY, ErrPermission for EACCES and EPERM.
class ErrnoError final : public Node {
 public:
  explicit ErrnoError(int errno_value);
  int errno_value() const { return errno_; }
  bool Is(const Error& target) const override;

 private:
  int errno_;
};

Error NewErrnoError(int errno_value);

// An operation on a path failed: "<op> <path>: <cause text>" (Go's
// *PathError, "open /x: no such file or directory"); unwraps to the cause.
class PathError final : public Node {
 public:
  PathError(std::string op, std::string path, Error err);
  const std::string& op() const { return op_; }
  const std::string& path() const { return path_; }
  const Error& err() const { return err_; }
  Error Unwrap() const override { return err_; }

 private:
  std::string op_;
  std::string path_;
  Error err_;
};

Error NewPathError(std::string op, std::string path, int errno_value);
Error NewPathError(std::string op, std::string path, Error err);

// An operation on two paths failed: "<op> <old> <new>: <cause text>" (Go's
// *LinkError, as rename gives it); unwraps to the cause.
class LinkError final : public Node {
 public:
  LinkError(std::string op, std::string old_path, std::string new_path, Error err);
  const std::string& op() const { return op_; }
  const std::string& old_path() const { return old_path_; }
  const std::string& new_path() const { return new_path_; }
  Error Unwrap() const override { return err_; }

 private:
  std::string op_;
  std::string old_path_;
  std::string new_path_;
  Error err_;
};

Error NewLinkError(std::string op, std::string old_path, std::string new_path, int errno_value);

}  // namespace tq::lib::errors
