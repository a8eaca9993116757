#include "fakes/release/fake_release.h"

#include <httplib.h>
#include <openssl/sha.h>

#include <chrono>

namespace tq::fakes {

FakeReleaseServer::FakeReleaseServer() : server_(std::make_unique<httplib::Server>()) {
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Entry entry;
    {
      std::lock_guard<std::mutex> lock(mu_);
      ++requests_[req.path];
      auto it = files_.find(req.path);
      if (it == files_.end()) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      }
      entry = it->second;
    }
    res.status = entry.status;
    if (!entry.chunked) {
      res.set_content(entry.body, "application/octet-stream");
      return;
    }
    auto body = std::make_shared<std::string>(std::move(entry.body));
    res.set_chunked_content_provider(
        "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
          if (offset < body->size()) {
            const size_t n = std::min<size_t>(body->size() - offset, 1024);
            sink.write(body->data() + offset, n);
          } else {
            sink.done();
          }
          return true;
        });
  });
}

FakeReleaseServer::~FakeReleaseServer() { Stop(); }

bool FakeReleaseServer::Start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void FakeReleaseServer::Stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string FakeReleaseServer::URL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeReleaseServer::SetStable(std::string body, int status) {
  SetFile("/release/stable", std::move(body), status);
}

void FakeReleaseServer::SetFile(const std::string& path, std::string body, int status,
                                bool chunked) {
  std::lock_guard<std::mutex> lock(mu_);
  files_[path] = Entry{std::move(body), status, chunked};
}

void FakeReleaseServer::SetExecutable(const std::string& path, const std::string& body) {
  SetFile(path, body);
  SetFile(path + ".sha256", SHA256Hex(body) + "  " + path.substr(path.rfind('/') + 1) + "\n");
}

std::string FakeReleaseServer::ReleasePath(const std::string& version, const std::string& os,
                                           const std::string& arch, const std::string& name) {
  return "/release/" + version + "/" + os + "/" + arch + "/" + name;
}

int FakeReleaseServer::Requests(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = requests_.find(path);
  return it == requests_.end() ? 0 : it->second;
}

std::string FakeReleaseServer::SHA256Hex(const std::string& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

}  // namespace tq::fakes
