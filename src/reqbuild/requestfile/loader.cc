#include "reqbuild/requestfile/loader.h"

#include <fcntl.h>

#include <iterator>

#include "flags/binder.h"
#include "lib/errors/client_error.h"
#include "lib/fs/file_system.h"
#include "reqbuild/diagnostics/diagnostics.h"
#include "reqbuild/requestfile/document.h"
#include "reqbuild/requestfile/example.h"
#include "view/json_reader.h"

namespace tq::reqbuild::requestfile {
namespace {

using lib::errors::Error;

bool IsStdin(std::string_view path) { return path == "-" || path == "@"; }

constexpr int kContextLines = 2;

std::string FriendlyTypeName(const std::string& type) {
  if (type.empty()) return "value";
  if (type.find("Duration") != std::string::npos) return "duration string (e.g. '30s', '5m')";
  if (type.find("UnitBytes") != std::string::npos) {
    return "size string (e.g. '2GB') or non-negative integer";
  }
  return type;
}

// The decoder's error as snippets of the user's data where they can be found.
Error EnrichUnmarshalError(Error err, std::string_view data, std::string_view display_name,
                           const Request& request) {
  if (!err || data.empty()) return err;
  const bool colour = !diagnostics::NoColor();
  std::vector<diagnostics::Diagnostic> issues =
      diagnostics::Validate(data, *request.view, *request.views);
  if (!issues.empty()) {
    return lib::errors::NewClientError(
        {diagnostics::RenderMultiple(data, display_name, issues, kContextLines, colour)});
  }
  if (auto type_error = lib::errors::As<view::JsonTypeError>(err)) {
    if (auto index = diagnostics::Index::Build(data)) {
      diagnostics::Position at;
      if (index->Locate(type_error->field(), &at)) {
        const std::string message =
            "expected " + FriendlyTypeName(type_error->type()) + ", got " + type_error->value();
        return lib::errors::NewClientError({diagnostics::Render(
            data, display_name, at.line, at.column, at.length, message, kContextLines, colour)});
      }
    }
  }
  return err;
}

}  // namespace

lib::errors::Result<flags::FlagsLoad> RequestLoader::BindFlags(cli::FlagSet* fs,
                                                               const Request* request,
                                                               const flags::BindOptions& options) {
  fs->StringVarP(&filepath_, kRequestFileFlag, "r", filepath_, "Path to a request file.");
  fs->BoolVarP(&example_json_, kExampleJsonFlag, "", example_json_,
               "Generates a JSON template of the request.");
  fs->BoolVarP(&example_yaml_, kExampleYamlFlag, "e", example_yaml_,
               "Generates a YAML template of the request.");
  if (request == nullptr) return flags::FlagsLoad();
  flags::BindOptions opts = options;
  if (opts.views == nullptr) opts.views = request->views;
  auto load = flags::BindFlags(fs, request->message, *request->view, opts);
  if (!load.ok()) return lib::errors::Errorf("bind flags: %w", load.error());
  return load;
}

lib::errors::Result<flags::FlagsLoad> RequestLoader::BindCommandFlags(
    cli::FlagSet* fs, const Request& request, bool show_request_flags,
    const flags::BindOptions& options) {
  auto load = BindFlags(fs, &request, options);
  if (!load.ok()) return lib::errors::Errorf("binding flags: %w", load.error());
  if (!show_request_flags) {
    for (const char* name : {kRequestFileFlag, kExampleJsonFlag, kExampleYamlFlag}) {
      (void)fs->MarkHidden(name);
    }
  }
  return load;
}

lib::errors::Result<bool> RequestLoader::PrepareCommandRequest(const Request& request,
                                                               const LoadEnv& env,
                                                               RequestBodyMeta* meta) {
  if (example_json_ || example_yaml_) {
    if (Error err = GenerateAndPrintExample(request, env)) {
      return lib::errors::Errorf("generating example: %w", err);
    }
    return true;
  }
  if (filepath_.empty()) return false;
  auto loaded = LoadRequestWithMeta(request, env);
  if (meta != nullptr) {
    *meta = loaded.ok() ? loaded.value() : RequestBodyMeta{};
    if (!loaded.ok()) return lib::errors::Errorf("loading request with meta: %w", loaded.error());
  } else if (!loaded.ok()) {
    return lib::errors::Errorf("loading request: %w", loaded.error());
  }
  return false;
}

lib::errors::Result<std::string> RequestLoader::ReadBytes(const LoadEnv& env) const {
  if (IsStdin(filepath_)) {
    auto data = lib::fs::ReadStream(*env.in, "standard input");
    if (!data.ok()) return lib::errors::Errorf("read request from stdin: %w", data.error());
    if (env.in->bad()) {
      return lib::errors::Errorf("read request from stdin: %w", lib::errors::New("read error"));
    }
    return data;
  }
  auto file = env.fs->OpenFile(filepath_, O_RDONLY, 0);
  if (!file.ok()) {
    return lib::errors::ClientWithMessagef(file.error(), "request file '%s' open failed",
                                           filepath_);
  }
  auto data = lib::fs::ReadAll(*file.value());
  (void)file.value()->Close();
  if (!data.ok()) {
    return lib::errors::ClientWithMessagef(data.error(), "request file '%s' read failed",
                                           filepath_);
  }
  return data;
}

lib::errors::Result<RequestBodyMeta> RequestLoader::LoadRequestWithMeta(const Request& request,
                                                                        const LoadEnv& env) {
  auto data = ReadBytes(env);
  if (!data.ok()) return data.error();
  if (data.value().empty()) return RequestBodyMeta{};
  auto meta = ParseRequestBodyMeta(data.value());
  if (!meta.ok()) {
    return lib::errors::ClientWithMessagef(meta.error(), "failed to inspect request data from '%s'",
                                           filepath_);
  }
  const std::string display = IsStdin(filepath_) ? "<stdin>" : filepath_;
  if (Error err = UnmarshalData(data.value(), request, display)) {
    return lib::errors::ClientWithMessagef(err, "failed to parse request data from '%s'",
                                           filepath_);
  }
  return meta;
}

lib::errors::Error RequestLoader::GenerateAndPrintExample(const Request& request,
                                                          const LoadEnv& env) {
  view::JsonValue doc = GenerateExampleRequest(*request.view, *request.views);
  std::string text;
  if (example_yaml_) {
    auto yaml = ExampleYaml(doc);
    if (!yaml.ok()) return yaml.error();
    text = std::move(yaml).value();
  } else {
    text = ExampleJson(doc);
  }
  env.out->write(text.data(), static_cast<std::streamsize>(text.size()));
  env.out->flush();
  return nullptr;
}

lib::errors::Error RegisterFlagCompletion(cli::Command* cmd) {
  cli::Error err = cmd->MarkPersistentFlagFilename(kRequestFileFlag, {"@", "-", "json", "yaml"});
  if (!err.ok()) {
    return lib::errors::Errorf("mark persistent flag filename: %w",
                               lib::errors::New(err.message()));
  }
  return nullptr;
}

lib::errors::Error UnmarshalData(std::string_view data, const Request& request,
                                 std::string_view display_name) {
  auto doc = ParseRequestDocument(data);
  if (!doc.ok()) return lib::errors::NewClientError({"data is neither valid JSON no YAML"});
  view::NormalizeRequestData(&doc.value(), *request.view, *request.views);
  if (doc.value().is_null()) return nullptr;
  Error err = view::ReadJson(view::ToJsonText(doc.value()), request.message, *request.view,
                             *request.views, view::ReadMode::kStrict);
  return EnrichUnmarshalError(err, data, display_name, request);
}

}  // namespace tq::reqbuild::requestfile
