// Compiler-style reports of request data that does not fit the request: the
// values of the wrong kind found by walking the YAML tree of the data (JSON is
// read as YAML too) against the request's view, and their snippets.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "view/view.h"

namespace tq::reqbuild::diagnostics {

struct Position {
  int line = 0;    // from 1
  int column = 0;  // from 1
  int length = 0;  // carets to draw
};

struct Diagnostic {
  std::string path;  // keys and list indexes from the top, joined by "."
  Position position;
  std::string message;
};

// The issues of `data` against `view`, in document order; none when the data
// does not parse. Keys that name no field are left to the decoder.
std::vector<Diagnostic> Validate(std::string_view data, const view::MessageView& view,
                                 const view::Views& views);

// The node tree of one document, for locating paths.
class Index {
 public:
  ~Index();
  // Null when the data does not parse as YAML or is empty.
  static std::unique_ptr<Index> Build(std::string_view data);
  // The position of the value at `path` ("a.b[2].c" or "a.b.2.c"); false when
  // the path cannot be followed.
  bool Locate(std::string_view path, Position* out) const;

  struct Impl;

 private:
  explicit Index(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The snippet of one issue: header, numbered rows around `line` (`context`
// rows each side), carets and message; SGR colours when `colour`.
std::string Render(std::string_view data, std::string_view display_name, int line, int column,
                   int length, std::string_view message, int context, bool colour);

// Up to 10 snippets, with a "found %d issues" line when there are several.
std::string RenderMultiple(std::string_view data, std::string_view display_name,
                           const std::vector<Diagnostic>& issues, int context, bool colour);

// True when reports go without colours: NO_COLOR set and not empty, TERM=dumb,
// or standard output not a terminal. Decided on first use and kept.
bool NoColor();

}  // namespace tq::reqbuild::diagnostics
