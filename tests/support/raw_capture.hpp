#pragma once
// A one-request loopback server that keeps the request exactly as it came off the socket (header
// lines in their order, the body byte for byte, multipart included) and answers 200 with an
// empty body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace testing_support {

class RawCapture {
 public:
  RawCapture() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd_, 1) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawCapture() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }

  std::string url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The request head (request line and header lines, CRLF separated) and the body.
  std::pair<std::string, std::string> request() { return done_.get_future().get(); }

 private:
  void serve() {
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      done_.set_value({});
      return;
    }
    std::string data;
    char buf[4096];
    size_t head_end = std::string::npos, want = 0;
    while (true) {
      if (head_end == std::string::npos &&
          (head_end = data.find("\r\n\r\n")) != std::string::npos) {
        auto p = data.find("\r\nContent-Length: ");
        want = p == std::string::npos || p > head_end
                   ? 0
                   : std::strtoul(data.c_str() + p + 18, nullptr, 10);
      }
      if (head_end != std::string::npos && data.size() >= head_end + 4 + want) break;
      ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)!::write(c, reply.data(), reply.size());
    ::close(c);
    if (head_end == std::string::npos)
      done_.set_value({data, ""});
    else
      done_.set_value({data.substr(0, head_end), data.substr(head_end + 4)});
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::promise<std::pair<std::string, std::string>> done_;
};

}  // namespace testing_support
