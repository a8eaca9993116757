#include "deps/stub_dependencies.h"

#include <fcntl.h>

#include "lib/fs/mem_file_system.h"

namespace tq::deps {

namespace {

// Output nobody reads: keep the buffer from growing.
std::ostream& Discard(std::ostringstream& stream) {
  stream.str(std::string());
  stream.clear();
  return stream;
}

}  // namespace

lib::errors::Result<std::shared_ptr<sdk::Sdk>> StubDependencies::SDK() const {
  if (sdk_error) return sdk_error;
  return sdk_value;
}

std::istream& StubDependencies::Stdin() { return stdin_value ? *stdin_value : empty_in_; }

lib::errors::Error StubDependencies::Shutdown(const framework::Context& ctx) const {
  return shutdown_func ? shutdown_func(ctx) : lib::errors::Error();
}

std::ostream& StubDependencies::Stdout() {
  return stdout_value ? *stdout_value : Discard(discard_out_);
}

std::ostream& StubDependencies::Stderr() {
  return stderr_value ? *stderr_value : Discard(discard_err_);
}

lib::errors::Error StubDependencies::PrepareCommand(const framework::Context& ctx) {
  return prepare_command_func ? prepare_command_func(ctx) : lib::errors::Error();
}

lib::errors::Result<framework::Value> StubDependencies::Filter(const framework::Context& ctx,
                                                               const framework::Value& value) {
  if (filter_func) return filter_func(ctx, value);
  return value;
}

lib::errors::Result<std::string> StubDependencies::Encode(const framework::Context& ctx,
                                                          const framework::Value& value,
                                                          std::string_view,
                                                          const std::vector<framework::Column>&) {
  if (encode_func) return encode_func(ctx, value);
  return std::string();
}

lib::fs::FileSystem& StubDependencies::Filesystem() {
  if (!filesystem_value) filesystem_value = std::make_shared<lib::fs::MemFileSystem>();
  return *filesystem_value;
}

lib::clock::Clock& StubDependencies::Clock() {
  if (!clock_value) clock_value = std::make_shared<lib::clock::RealClock>();
  return *clock_value;
}

std::unique_ptr<StubDependencies> NewStubDependencies() {
  auto stub = std::make_unique<StubDependencies>();
  stub->filesystem_value = std::make_shared<lib::fs::MemFileSystem>();
  stub->clock_value = std::make_shared<lib::clock::RealClock>();
  auto file = stub->filesystem_value->OpenFile("stub.log", O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (file.ok()) stub->log_file_value = std::shared_ptr<lib::fs::File>(std::move(*file));
  return stub;
}

}  // namespace tq::deps
