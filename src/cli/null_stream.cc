#include "cli/null_stream.h"

#include <sstream>
#include <streambuf>

namespace tq::cli {
namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

std::ostream& NullOutput() {
  static NullBuffer* buffer = new NullBuffer;
  static std::ostream* stream = new std::ostream(buffer);
  return *stream;
}

std::istream& EmptyInput() {
  static std::istringstream* empty = new std::istringstream;
  return *empty;
}

}  // namespace tq::cli
