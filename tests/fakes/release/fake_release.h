// A fake release store on 127.0.0.1: "/release/stable" and release files from a table, each
// with a status and, for executables, the ".sha256" file beside them. Counts requests per path.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tq::fakes {

class FakeReleaseServer {
 public:
  FakeReleaseServer();
  ~FakeReleaseServer();  // stops the server

  // Listens on 127.0.0.1 at a free port; false when that fails.
  bool Start();
  void Stop();
  // "http://127.0.0.1:<port>", the update source.
  std::string URL() const;

  // The answer of "/release/stable".
  void SetStable(std::string body, int status = 200);
  // Serves `body` at `path`; `chunked` sends it without a declared length.
  void SetFile(const std::string& path, std::string body, int status = 200, bool chunked = false);
  // Serves `body` at `path` and its SHA-256 (as sha256sum writes it) at `path` + ".sha256".
  void SetExecutable(const std::string& path, const std::string& body);
  // The path of an executable in the release layout.
  static std::string ReleasePath(const std::string& version, const std::string& os,
                                 const std::string& arch, const std::string& name);
  int Requests(const std::string& path) const;

  static std::string SHA256Hex(const std::string& data);

 private:
  struct Entry {
    std::string body;
    int status = 200;
    bool chunked = false;
  };
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, Entry> files_;
  std::map<std::string, int> requests_;
};

}  // namespace tq::fakes
