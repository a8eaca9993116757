#include "lib/log/write_syncer.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "lib/errors/os_errors.h"
#include "lib/errors/sdk_errors.h"

namespace tq::lib::log {
namespace {

class DiscardWriter final : public WriteSyncer {
 public:
  errors::Error Write(std::string_view) override { return {}; }
  bool IsLocked() const override { return true; }
};

class FdWriter final : public WriteSyncer {
 public:
  explicit FdWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  errors::Error Write(std::string_view data) override {
    while (!data.empty()) {
      const ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return errors::NewPathError("write", name_, errno);
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }
  errors::Error Sync() override {
    if (::fsync(fd_) != 0) return errors::NewPathError("sync", name_, errno);
    return {};
  }

 private:
  int fd_;
  std::string name_;
};

class StreamWriter final : public WriteSyncer {
 public:
  explicit StreamWriter(std::ostream* out) : out_(out) {}
  errors::Error Write(std::string_view data) override {
    out_->write(data.data(), static_cast<std::streamsize>(data.size()));
    out_->flush();
    if (!*out_) return errors::New("short write");
    return {};
  }

 private:
  std::ostream* out_;
};

class FileTarget final : public WriteSyncer {
 public:
  explicit FileTarget(std::shared_ptr<fs::File> file) : file_(std::move(file)) {}
  errors::Error Write(std::string_view data) override { return file_->Write(data); }
  errors::Error Sync() override { return file_->Sync(); }

 private:
  std::shared_ptr<fs::File> file_;
};

class Multi final : public WriteSyncer {
 public:
  explicit Multi(std::vector<std::shared_ptr<WriteSyncer>> targets)
      : targets_(std::move(targets)) {}
  errors::Error Write(std::string_view data) override {
    errors::Error err;
    for (auto& t : targets_) err = errors::Append(err, t->Write(data));
    return err;
  }
  errors::Error Sync() override {
    errors::Error err;
    for (auto& t : targets_) err = errors::Append(err, t->Sync());
    return err;
  }

 private:
  std::vector<std::shared_ptr<WriteSyncer>> targets_;
};

class Locked final : public WriteSyncer {
 public:
  explicit Locked(std::shared_ptr<WriteSyncer> inner) : inner_(std::move(inner)) {}
  errors::Error Write(std::string_view data) override {
    std::lock_guard lock(mu_);
    return inner_->Write(data);
  }
  errors::Error Sync() override {
    std::lock_guard lock(mu_);
    return inner_->Sync();
  }
  bool IsLocked() const override { return true; }

 private:
  std::mutex mu_;
  std::shared_ptr<WriteSyncer> inner_;
};

}  // namespace

std::shared_ptr<WriteSyncer> Discard() {
  static const auto* discard = new std::shared_ptr<WriteSyncer>(std::make_shared<DiscardWriter>());
  return *discard;
}

std::shared_ptr<WriteSyncer> StandardError() {
  return std::make_shared<FdWriter>(2, "/dev/stderr");
}

std::shared_ptr<WriteSyncer> OstreamWriter(std::ostream* out) {
  return std::make_shared<StreamWriter>(out);
}

std::shared_ptr<WriteSyncer> FileWriter(std::shared_ptr<fs::File> file) {
  return std::make_shared<FileTarget>(std::move(file));
}

std::shared_ptr<WriteSyncer> MultiWriter(std::vector<std::shared_ptr<WriteSyncer>> targets) {
  return std::make_shared<Multi>(std::move(targets));
}

std::shared_ptr<WriteSyncer> Lock(std::shared_ptr<WriteSyncer> target) {
  if (target->IsLocked()) return target;
  return std::make_shared<Locked>(std::move(target));
}

}  // namespace tq::lib::log
