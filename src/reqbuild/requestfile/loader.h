// The request file and request template flags of a command, and the loading
// of a request file into the command's request.
#pragma once

#include <google/protobuf/message.h>

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "cli/flag_set.h"
#include "flags/load.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"
#include "reqbuild/requestfile/body_meta.h"
#include "view/view.h"

namespace tq::reqbuild::requestfile {

inline constexpr char kRequestFileFlag[] = "request-file";
inline constexpr char kExampleJsonFlag[] = "example-json";
inline constexpr char kExampleYamlFlag[] = "example-yaml";

// What loading reads from the run: the file system the file is opened
// through, standard input for "-" and "@", standard output for templates.
struct LoadEnv {
  lib::fs::FileSystem* fs = nullptr;
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
};

// A command's request: the message and its view.
struct Request {
  google::protobuf::Message* message = nullptr;
  const view::MessageView* view = nullptr;
  const view::Views* views = nullptr;
};

class RequestLoader {
 public:
  // Binds --request-file/-r, --example-json and --example-yaml/-e, then, for
  // a request, its own flags ("bind flags: %w"). The load step returned (a
  // no-op without a request) copies structured flag values into it.
  lib::errors::Result<flags::FlagsLoad> BindFlags(cli::FlagSet* fs, const Request* request,
                                                  const flags::BindOptions& options = {});

  // BindFlags ("binding flags: %w"); with show_request_flags false the three
  // flags are hidden (they keep working).
  lib::errors::Result<flags::FlagsLoad> BindCommandFlags(cli::FlagSet* fs, const Request& request,
                                                         bool show_request_flags,
                                                         const flags::BindOptions& options = {});

  // Prints a template when asked ("generating example: %w") and reports
  // handled; else loads the request file when one was given ("loading request
  // with meta: %w" with `meta`, else "loading request: %w"), filling `meta`
  // also on failure.
  lib::errors::Result<bool> PrepareCommandRequest(const Request& request, const LoadEnv& env,
                                                  RequestBodyMeta* meta);

  // Reads the request file into the request: values of the file replace
  // those the flags set. An empty file changes nothing and says nothing.
  lib::errors::Result<RequestBodyMeta> LoadRequestWithMeta(const Request& request,
                                                           const LoadEnv& env);

  // Writes the request template to env.stdout: YAML when --example-yaml is
  // set (also with --example-json), else JSON.
  lib::errors::Error GenerateAndPrintExample(const Request& request, const LoadEnv& env);

  const std::string& filepath() const { return filepath_; }
  void set_filepath(std::string path) { filepath_ = std::move(path); }
  void set_example_json(bool on) { example_json_ = on; }
  void set_example_yaml(bool on) { example_yaml_ = on; }

 private:
  lib::errors::Result<std::string> ReadBytes(const LoadEnv& env) const;

  std::string filepath_;
  bool example_json_ = false;
  bool example_yaml_ = false;
};

// Completes the persistent --request-file of `cmd` with file names ("@", "-",
// json, yaml); fails with "mark persistent flag filename: %w".
lib::errors::Error RegisterFlagCompletion(cli::Command* cmd);

// Decodes request data (JSON, else YAML) into the request: the lenient
// rewrite, then a strict decode that refuses unknown keys. Failures: "data is
// neither valid JSON no YAML", the decoder's own errors.
lib::errors::Error UnmarshalData(std::string_view data, const Request& request,
                                 std::string_view display_name);

}  // namespace tq::reqbuild::requestfile
