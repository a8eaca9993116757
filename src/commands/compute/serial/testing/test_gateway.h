// A serial-console gateway for tests: a libssh server on 127.0.0.1 that takes one connection,
// accepts the public keys it is told to, opens one session channel, greets on both output
// streams and records what the client types, ending the channel after a carriage return when
// asked to.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tq::commands::compute::serial::testing {

class TestGateway {
 public:
  struct Options {
    // Wire encodings of the keys accepted; empty: any key.
    std::vector<std::string> accepted_keys;
    // Sent on the channel's output and error output once it is open.
    std::string greeting = "serial console\r\n";
    std::string error_greeting = "port 1\r\n";
    // After the first carriage return: answer "bye\r\n" and end the channel.
    bool close_after_enter = false;
  };

  explicit TestGateway(Options options);
  ~TestGateway();

  bool ok() const { return port_ > 0 && !host_key_blob_.empty(); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // "<type> <base64>" of the host key.
  std::string HostKeyLine() const { return host_key_line_; }

  // Blocks until the client has opened its channel (false when the session ended before).
  bool WaitChannelOpen();
  // Blocks until the connection is over; then the records below are complete.
  void Join();
  // Ends a wait for a connection that never came and joins the server. Idempotent.
  void Stop();

  std::string user() const;
  std::string offered_key_type() const;
  std::string received() const;

 private:
  void Serve(int listen_fd);

  Options options_;
  int port_ = 0;
  std::string host_key_line_;
  std::string host_key_blob_;
  std::string host_key_path_;
  std::thread thread_;

  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool channel_open_ = false;
  bool finished_ = false;
  std::string user_;
  std::string key_type_;
  std::string received_;
};

}  // namespace tq::commands::compute::serial::testing
