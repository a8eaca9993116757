// A fake instance-metadata service on 127.0.0.1 answering the vendor keys (folder-id,
// cloud-id) to requests that carry the metadata flavor header.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace tq::e2e {

class FakeImds {
 public:
  explicit FakeImds(std::map<std::string, std::string> values) : values_(std::move(values)) {
    server_.Get(R"(/computeMetadata/v1/instance/vendor/(.+))",
                [this](const httplib::Request& req, httplib::Response& res) {
                  auto it = values_.find(req.matches[1]);
                  if (req.get_header_value("Metadata-Flavor") != "Google" || it == values_.end()) {
                    res.status = 404;
                    return;
                  }
                  ++hits_;
                  res.set_content(it->second, "text/plain");
                });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeImds() {
    server_.stop();
    thread_.join();
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int hits() const { return hits_; }

 private:
  std::map<std::string, std::string> values_;
  httplib::Server server_;
  int port_ = 0;
  std::atomic<int> hits_{0};
  std::thread thread_;
};

}  // namespace tq::e2e
