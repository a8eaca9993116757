#include "deps/trace_log.h"

#include <cstdlib>
#include <filesystem>

#include "lib/errors/errors.h"
#include "lib/fs/path.h"
#include "lib/log/trace_logs.h"
#include "lib/log/write_syncer.h"
#include "sdk/middleware/redact.h"

namespace tq::deps {
namespace {

using lib::errors::Error;

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsFileWord(const std::string& w) {
  if (w.empty() || !IsWordChar(w[0])) return false;
  for (char c : w) {
    if (!IsWordChar(c) && c != '-') return false;
  }
  return true;
}

}  // namespace

Error PrefixWriter::WritePending() {
  if (pending_.empty()) return {};
  if (Error e = file_->Write(pending_)) return lib::errors::Errorf("prefix writer flush: %w", e);
  pending_.clear();
  return {};
}

Error PrefixWriter::Write(std::string_view data) {
  std::lock_guard<std::mutex> lock(mu_);
  for (char c : data) {
    line_.push_back(c);
    if (c == '\n') {
      pending_ += prefix_ + sdk::middleware::RedactCredentials(line_);
      line_.clear();
    }
  }
  return WritePending();
}

Error PrefixWriter::Flush() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!line_.empty()) {
    pending_ += prefix_ + sdk::middleware::RedactCredentials(line_);
    line_.clear();
  }
  return WritePending();
}

MirrorStream::MirrorStream(std::shared_ptr<PrefixWriter> writer, std::ostream* next)
    : std::ostream(nullptr) {
  buf_.writer = std::move(writer);
  buf_.next = next;
  rdbuf(&buf_);
}

std::streamsize MirrorStream::Buf::xsputn(const char* s, std::streamsize n) {
  if (writer->Write(std::string_view(s, static_cast<size_t>(n)))) return 0;
  if (next != nullptr) next->write(s, n);
  return n;
}

MirrorStream::Buf::int_type MirrorStream::Buf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

int MirrorStream::Buf::sync() {
  if (next != nullptr) next->flush();
  return 0;
}

Error TraceLog::Close() {
  if (out_slot != nullptr && *out_slot == out.get()) *out_slot = prev_out;
  if (err_slot != nullptr && *err_slot == err.get()) *err_slot = prev_err;
  std::vector<Error> errs;
  if (out) errs.push_back(out->writer().Flush());
  if (err) errs.push_back(err->writer().Flush());
  if (file) errs.push_back(lib::log::CloseLogFile(file));
  return lib::errors::Join(errs);
}

std::vector<std::string> TraceLogFileWords(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  for (const std::string& w : words) {
    if (!IsFileWord(w)) break;
    out.push_back(w);
  }
  return out;
}

lib::errors::Result<std::unique_ptr<TraceLog>> OpenTraceLog(const config::V2Profile& profile,
                                                            const config::GlobalParams& params,
                                                            RunEnv& env) {
  std::ostream* prev_out = env.out ? *env.out : nullptr;
  std::ostream* prev_err = env.err ? *env.err : nullptr;

  lib::log::LoggerParams lp;
  lp.debug = profile.debug || profile.debug_grpc;
  lp.debug_grpc = profile.debug_grpc;
  lp.config_dir = params.config_path.empty() ? std::filesystem::temp_directory_path().string()
                                             : lib::fs::Dir(params.config_path);
  lp.args_file_name = TraceLogFileWords(params.trace_log_args.empty() ? params.args_without_flags
                                                                      : params.trace_log_args);
  lp.trace_path = profile.trace_log_path;
  lp.stderr_stream = prev_err;
  lp.clock = env.clock.get();
  lp.fs = env.fs.get();
  const std::string keep = env.Getenv("TQ_CLI_KEEP_LOG_FILES");
  lp.keep_log_files = lib::log::KeepLogFilesFromEnv(keep.empty() ? nullptr : keep.c_str());

  auto file = lib::log::LogFile(&lp, env.build.bin_name);
  if (!file.ok()) return lib::errors::Errorf("trace log file: %w", file.error());

  auto log = std::make_unique<TraceLog>();
  log->file = *file;
  std::vector<std::shared_ptr<lib::log::WriteSyncer>> console_targets;
  if (prev_err != nullptr) console_targets.push_back(lib::log::OstreamWriter(prev_err));
  console_targets.push_back(lib::log::FileWriter(log->file));
  log->logger =
      lib::log::NewLogger(lp, lib::log::MultiWriter(std::move(console_targets)), log->file);

  log->out =
      std::make_unique<MirrorStream>(std::make_shared<PrefixWriter>("out> ", log->file), prev_out);
  log->err =
      std::make_unique<MirrorStream>(std::make_shared<PrefixWriter>("err> ", log->file), prev_err);
  log->out_slot = env.out;
  log->err_slot = env.err;
  log->prev_out = prev_out;
  log->prev_err = prev_err;
  if (env.out) *env.out = log->out.get();
  if (env.err) *env.err = log->err.get();
  return log;
}

}  // namespace tq::deps
