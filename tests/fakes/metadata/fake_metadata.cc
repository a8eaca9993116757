#include "fakes/metadata/fake_metadata.h"

#include <httplib.h>

namespace tq::fakes {

MetadataReply MetadataReply::Token(std::string access_token, long long expires_in) {
  MetadataReply reply;
  reply.body = "{\"access_token\":\"" + access_token +
               "\",\"expires_in\":" + std::to_string(expires_in) + ",\"token_type\":\"Bearer\"}";
  reply.headers.emplace_back("Content-Type", "application/json");
  return reply;
}

MetadataReply MetadataReply::Status(int status, std::string body) {
  MetadataReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

FakeMetadataServer::FakeMetadataServer() : server_(std::make_unique<httplib::Server>()) {}

FakeMetadataServer::~FakeMetadataServer() { Stop(); }

bool FakeMetadataServer::Start() {
  server_->Get(kTokenPath, [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    if (req.get_header_value("Metadata-Flavor") != "Google") {
      ++without_flavor_;
      res.status = 403;
      return;
    }
    const MetadataReply reply = Next();
    if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
    res.status = reply.status;
    for (const auto& [key, value] : reply.headers) res.set_header(key, value);
    res.body = reply.body;
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only works once the loop runs.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void FakeMetadataServer::Stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string FakeMetadataServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

void FakeMetadataServer::Script(std::vector<MetadataReply> replies) {
  std::lock_guard<std::mutex> lock(mu_);
  script_.assign(replies.begin(), replies.end());
}

MetadataReply FakeMetadataServer::Next() {
  std::lock_guard<std::mutex> lock(mu_);
  if (script_.empty()) return MetadataReply::Token("q5.fake-metadata-token", 3600);
  MetadataReply reply = script_.front();
  if (script_.size() > 1) script_.pop_front();
  return reply;
}

}  // namespace tq::fakes
