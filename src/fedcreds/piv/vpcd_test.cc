// The PIV layer over the real PC/SC stack: a private pcscd with the virtual
// reader driver of vsmartcard, and the card emulator behind it. Skipped when
// pcscd or the driver is missing, or when the system's pcscd is running (so
// that no real card is ever reached).
#include "fedcreds/piv/testing/vpcd.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fedcreds/pcsc/scard.h"
#include "fedcreds/piv/private_key.h"
#include "fedcreds/piv/testing/certs.h"
#include "fedcreds/piv/testing/session.h"

namespace tq::fedcreds::piv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPcscd = "/usr/sbin/pcscd";
constexpr const char* kDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
constexpr const char* kReaderName = "tq Virtual YubiKey";

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class VpcdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kPcscd) || !fs::exists(kDriver)) GTEST_SKIP() << "pcscd or vpcd not installed";
    // pcscd serves its fixed socket; a system daemon (or its socket unit) owns it then.
    if (fs::exists("/run/pcscd/pcscd.pid") || fs::exists("/run/pcscd/pcscd.comm")) {
      GTEST_SKIP() << "a pcscd is already running";
    }
    dir_ = fs::temp_directory_path() / ("tq-vpcd-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "conf");
    port_ = FreePort();
    char hex[16];
    snprintf(hex, sizeof hex, "0x%04X", port_);
    std::ofstream(dir_ / "conf" / "vpcd") << "FRIENDLYNAME \"" << kReaderName << "\"\n"
                                          << "DEVICENAME /dev/null:" << hex << "\n"
                                          << "LIBPATH " << kDriver << "\n"
                                          << "CHANNELID " << hex << "\n";
    unsetenv("PCSCLITE_CSOCK_NAME");
    pid_ = fork();
    if (pid_ == 0) {
      std::string conf = (dir_ / "conf").string();
      execl(kPcscd, kPcscd, "-f", "-c", conf.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    card_ = std::make_shared<testing::CardEmulator>(5, 7, 1);
    vicc_ = std::make_unique<testing::VpcdCard>(card_, port_);
  }

  void TearDown() override {
    vicc_.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The reader name once pcscd lists it with the card present.
  std::string WaitForCard() {
    for (int i = 0; i < 200; ++i) {
      auto client = pcsc::NewClient();
      if (!client.ok()) last_error_ = client.error().Text();
      if (client.ok()) {
        auto readers = (*client)->ListReaders();
        if (!readers.ok()) last_error_ = readers.error().Text();
        if (readers.ok()) {
          if (readers->empty()) last_error_ = "no readers";
          for (const auto& r : *readers) {
            if (r.find(kReaderName) != 0) continue;
            auto handle = (*client)->Connect(r);
            if (!handle.ok()) last_error_ = handle.error().Text();
            if (handle.ok()) {
              (*handle)->Close();
              (*client)->Close();
              return r;
            }
          }
        }
        (*client)->Close();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

  std::string last_error_;
  fs::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::shared_ptr<testing::CardEmulator> card_;
  std::unique_ptr<testing::VpcdCard> vicc_;
};

TEST_F(VpcdTest, PivOverRealStack) {
  std::string reader = WaitForCard();
  ASSERT_FALSE(reader.empty()) << "the virtual card did not appear: " << last_error_;

  auto cards = Cards();
  ASSERT_TRUE(cards.ok()) << cards.error();
  EXPECT_THAT(*cards, ::testing::Contains(reader));

  auto yk = Open(reader);
  ASSERT_TRUE(yk.ok()) << yk.error();
  EXPECT_EQ((*yk)->Version().String(), "5.7.1");
  EXPECT_EQ(*(*yk)->Serial(), 10203040u);
  EXPECT_EQ((*yk)->AuthPIN("000000").Text(),
            "verify pin: verification failed (2 retries remaining)");
  ASSERT_FALSE((*yk)->AuthPIN(testing::CardEmulator::kDefaultPIN));

  // Key generation, a chained certificate write and a read in 61xx pieces.
  auto pub = (*yk)->GenerateKey(testing::DefaultKey(), kSlotAuthentication,
                                Key{kAlgorithmRSA2048, kPINPolicyOnce, kTouchPolicyNever});
  ASSERT_TRUE(pub.ok()) << pub.error();
  Certificate cert = testing::MakeCertificate(*pub, testing::GenerateTestKey("EC-256"));
  ASSERT_FALSE((*yk)->SetCertificate(testing::DefaultKey(), kSlotAuthentication, cert));
  auto back = (*yk)->GetCertificate(kSlotAuthentication);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(CertificateDer(*back), CertificateDer(cert));

  KeyAuth auth;
  auth.pin = testing::CardEmulator::kDefaultPIN;
  auto key = (*yk)->PrivateKey(kSlotAuthentication, *pub, auth);
  ASSERT_TRUE(key.ok()) << key.error();
  Bytes digest(32);
  SHA256(reinterpret_cast<const unsigned char*>("x"), 1, digest.data());
  auto sig = (*key)->Sign(digest, SignerOpts{Hash::kSHA256});
  ASSERT_TRUE(sig.ok()) << sig.error();
  EXPECT_EQ(sig->size(), 256u);
  EXPECT_FALSE((*yk)->Close());
}

}  // namespace
}  // namespace tq::fedcreds::piv
