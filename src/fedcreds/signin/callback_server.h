// The loopback server that receives the browser's redirect after sign-in:
// the first callback fixes the result (code or error) and every callback is
// sent on to the sign-in site with a 303.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fedcreds/base/context.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"

namespace tq::fedcreds::signin {

struct GetCodeResult {
  std::string code;
  lib::errors::Error err;
};

class CallbackServer {
 public:
  // Listens on the first of `hosts` that binds (127.0.0.1, then ::1). When
  // none does the error lists every failure ("%d errors occurred:...").
  static lib::errors::Result<std::unique_ptr<CallbackServer>> Serve(
      const lib::log::Logger& logger, const std::string& auth_server_url, const std::string& state,
      const std::vector<std::string>& hosts = {"127.0.0.1", "::1"});
  ~CallbackServer();

  // "127.0.0.1:port" or "[::1]:port".
  const std::string& Addr() const { return addr_; }
  // Waits until the first callback was served or `ctx` ends (its error then).
  lib::errors::Error WaitServed(const base::Context& ctx);
  // The first callback's result; valid once served.
  const GetCodeResult& Result() const { return *code_; }
  // Stops serving after the running callbacks finished.
  lib::errors::Error Shutdown(const base::Context& ctx);

 private:
  CallbackServer() = default;
  void Handle(const std::string& target, bool state_once, const std::string* state,
              const std::string* code);

  void AcceptLoop();
  // Ends the accept loop and closes the sockets; idempotent.
  void Stop();

  int listen_fd_ = -1;
  int wake_read_ = -1;  // a byte here ends the accept loop
  int wake_write_ = -1;
  std::thread thread_;
  std::string addr_;
  lib::log::Logger logger_;
  std::string auth_server_url_;
  std::string state_;
  std::mutex mux_;  // serialises callbacks
  std::mutex served_mu_;
  std::condition_variable served_cv_;
  bool served_ = false;
  std::optional<GetCodeResult> code_;
};

}  // namespace tq::fedcreds::signin
