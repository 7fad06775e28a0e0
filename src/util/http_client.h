#pragma once
// The one HTTP client that all commands share (libcurl).
//
// Thread-safe: each request gets its own easy handle; connections, DNS results and TLS
// sessions are shared through a curl share handle. Every request carries the user agent,
// a limit on the whole exchange (connect to last body byte), only http and https, and TLS
// verification on. Redirects are not followed: curl would send a POST answered by 301, 302
// or 303 on as a GET without its body, so a caller that follows one does it itself, with
// the method it needs.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "util/result.h"

using CURL = void;
using CURLSH = void;

namespace lumora {

struct CurlEasyDeleter {
  void operator()(CURL* handle) const;
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

class HttpClient {
 public:
  static Result<std::shared_ptr<HttpClient>> create(std::string user_agent, std::chrono::milliseconds total_timeout);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // A fresh easy handle with the client's settings applied; the caller adds the URL,
  // method, body and callbacks.
  Result<CurlEasy> new_request() const;

  const std::string& user_agent() const { return user_agent_; }
  std::chrono::milliseconds total_timeout() const { return total_timeout_; }

 private:
  HttpClient(std::string user_agent, std::chrono::milliseconds total_timeout, CURLSH* share);
  static void lock(CURL*, int data, int access, void* self);
  static void unlock(CURL*, int data, void* self);

  std::string user_agent_;
  std::chrono::milliseconds total_timeout_;
  CURLSH* share_;
  std::mutex locks_[8];  // one per curl_lock_data kind
};

}  // namespace lumora
