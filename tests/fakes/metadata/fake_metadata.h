// A fake instance-metadata service on 127.0.0.1: answers the service-account
// token path from a script and counts what it was asked.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace tq::fakes {

// One scripted answer.
struct MetadataReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Held back this long before the answer's head is sent.
  std::chrono::milliseconds delay{0};

  // A token document: {"access_token", "expires_in", "token_type": "Bearer"}.
  static MetadataReply Token(std::string access_token, long long expires_in);
  static MetadataReply Status(int status, std::string body = "");
};

class FakeMetadataServer {
 public:
  static constexpr char kTokenPath[] =
      "/computeMetadata/v1/instance/service-accounts/default/token";

  FakeMetadataServer();
  ~FakeMetadataServer();  // stops the server
  FakeMetadataServer(const FakeMetadataServer&) = delete;
  FakeMetadataServer& operator=(const FakeMetadataServer&) = delete;

  // Listens on 127.0.0.1 at a free port; false when it cannot.
  bool Start();
  void Stop();
  // "127.0.0.1:<port>".
  std::string address() const;

  // Replies answer token requests in order; the last one keeps answering.
  // Without a script every request gets a token valid for an hour.
  void Script(std::vector<MetadataReply> replies);
  // Token requests received, and how many of them lacked
  // "Metadata-Flavor: Google" (answered 403).
  int requests() const { return requests_.load(); }
  int requests_without_flavor() const { return without_flavor_.load(); }

 private:
  MetadataReply Next();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mu_;
  std::deque<MetadataReply> script_;
  std::atomic<int> requests_{0};
  std::atomic<int> without_flavor_{0};
};

}  // namespace tq::fakes
