// Print services for the tests: a cupsd of the test's own, started as a
// child process with its configuration in a temporary folder and listening
// only on a Unix socket there; a socket that takes connections and never
// answers; and a guard that ends the test program when a step hangs.
// CUPS_SERVER points at the service while the object lives.
#pragma once
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace vy::test {

// Points CUPS_SERVER at a socket for the lifetime of the object.
class ScopedCupsServer {
 public:
  explicit ScopedCupsServer(const std::string& socket) {
    if (const char* old = std::getenv("CUPS_SERVER")) old_ = old, hadOld_ = true;
    setenv("CUPS_SERVER", socket.c_str(), 1);
    cupsSetServer(nullptr);  // the print library reads the variable again
  }
  ~ScopedCupsServer() {
    if (hadOld_)
      setenv("CUPS_SERVER", old_.c_str(), 1);
    else
      unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }
  ScopedCupsServer(const ScopedCupsServer&) = delete;
  ScopedCupsServer& operator=(const ScopedCupsServer&) = delete;

 private:
  std::string old_;
  bool hadOld_ = false;
};

inline bool ConnectUnix(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  path.copy(a.sun_path, sizeof(a.sun_path) - 1);
  const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

// A print service that takes the connection and then never answers.
class SilentPrintService {
 public:
  SilentPrintService() : socket_(TempDir() + "/silent.sock") {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    socket_.copy(a.sun_path, sizeof(a.sun_path) - 1);
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 && listen(fd_, 16) == 0;
    server_.emplace(socket_);
  }
  ~SilentPrintService() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  std::string socket_;
  int fd_ = -1;
  bool ok_ = false;
  std::optional<ScopedCupsServer> server_;
};

// cupsd with the given queues (no driver: jobs are kept as sent). Each
// queue is stopped, so a job it takes stays in its spool folder.
class TestCupsd {
 public:
  struct Queue {
    std::string name;
    bool accepting = true;
  };

  explicit TestCupsd(const std::vector<Queue>& queues, const std::string& defaultQueue) : dir_(TempDir()) {
    socket_ = dir_ + "/cups.sock";
    for (const char* d : {"spool", "cache", "state", "log", "tmp"}) std::filesystem::create_directories(dir_ + "/" + d);
    Write("cupsd.conf", "Listen " + socket_ +
                            "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                            "<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
    Write("cups-files.conf", "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nCacheDir " + dir_ +
                                 "/cache\nStateDir " + dir_ + "/state\nTempDir " + dir_ + "/tmp\nErrorLog " + dir_ +
                                 "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ +
                                 "/log/page_log\nPrintcap " + dir_ + "/printcap\n");
    std::string printers;
    for (const Queue& q : queues)
      printers += std::string(q.name == defaultQueue ? "<DefaultPrinter " : "<Printer ") + q.name + ">\nInfo " + q.name +
                  "\nDeviceURI file:///dev/null\nState Stopped\nAccepting " + (q.accepting ? "Yes" : "No") +
                  "\n</Printer>\n";
    Write("printers.conf", printers);
    const std::string conf = dir_ + "/cupsd.conf", files = dir_ + "/cups-files.conf";
    std::vector<std::string> args = {"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 200 && pid_ > 0 && !ConnectUnix(socket_); ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // it gave up
      usleep(50000);
    }
    running_ = pid_ > 0 && ConnectUnix(socket_);
    server_.emplace(socket_);
  }
  ~TestCupsd() {
    server_.reset();
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      usleep(50000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  TestCupsd(const TestCupsd&) = delete;
  TestCupsd& operator=(const TestCupsd&) = delete;

  bool running() const { return running_; }
  const std::string& dir() const { return dir_; }
  // What the service wrote into its error log (why it did not start).
  std::string Log() const {
    std::ifstream in(dir_ + "/log/error_log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The first bytes of each document the service has taken, in job order.
  std::vector<std::string> Documents() const {
    std::vector<std::string> out;
    for (int job = 1; job < 100; ++job) {
      char name[32];
      std::snprintf(name, sizeof name, "/spool/d%05d-001", job);
      std::ifstream in(dir_ + name, std::ios::binary);
      if (!in) break;
      std::string head(8, '\0');
      in.read(head.data(), 8);
      head.resize(size_t(in.gcount()));
      out.push_back(head);
    }
    return out;
  }

 private:
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }

  std::string dir_, socket_;
  pid_t pid_ = -1;
  bool running_ = false;
  std::optional<ScopedCupsServer> server_;
};

// Ends the test program with a failure when the guarded steps take longer
// than they can while working: a step that hangs must not hold the run.
class HangGuard {
 public:
  HangGuard(const char* what, int seconds) : what_(what) {
    thread_ = std::thread([this, seconds] {
      for (int i = 0; i < seconds * 10; ++i) {
        if (done_) return;
        usleep(100000);
      }
      if (done_) return;
      std::fprintf(stderr, "FAILED: %s did not return within %d seconds\n", what_, seconds);
      std::fflush(stderr);
      std::_Exit(1);
    });
  }
  ~HangGuard() {
    done_ = true;
    thread_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  const char* what_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace vy::test
