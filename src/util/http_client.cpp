/*
 * Builds the shared libcurl client. create() initialises curl once per process and makes a share
 * handle whose lock callbacks use the client's own mutexes. new_request() hands out easy handles
 * attached to that share, with the common settings. The client owns the share handle and frees it
 * when destroyed.
 */
#include "util/http_client.h"

#include <curl/curl.h>

#include <fmt/format.h>

namespace lumora {

void CurlEasyDeleter::operator()(CURL* handle) const { curl_easy_cleanup(handle); }

HttpClient::HttpClient(std::string user_agent, std::chrono::milliseconds total_timeout, CURLSH* share)
    : user_agent_(std::move(user_agent)), total_timeout_(total_timeout), share_(share) {}

HttpClient::~HttpClient() { curl_share_cleanup(share_); }

// Maps each curl_lock_data kind onto one of eight mutexes. The access argument is ignored, so
// shared and exclusive requests take the same mutex.
void HttpClient::lock(CURL*, int data, int, void* self) {
  static_cast<HttpClient*>(self)->locks_[static_cast<std::size_t>(data) % 8].lock();
}

void HttpClient::unlock(CURL*, int data, void* self) {
  static_cast<HttpClient*>(self)->locks_[static_cast<std::size_t>(data) % 8].unlock();
}

Result<std::shared_ptr<HttpClient>> HttpClient::create(std::string user_agent,
                                                       std::chrono::milliseconds total_timeout) {
  // The function-local static runs curl_global_init only on the first call; a failed result is
  // kept, so every later call fails too.
  static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (global != CURLE_OK) return fail(fmt::format("error building the HTTP client: {}", curl_easy_strerror(global)));
  CURLSH* share = curl_share_init();
  if (share == nullptr) return fail("error building the HTTP client: out of memory");
  std::shared_ptr<HttpClient> client(new HttpClient(std::move(user_agent), total_timeout, share));
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &HttpClient::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &HttpClient::unlock);
  // The share's callbacks get the client pointer, which is why the share is configured only after
  // the client exists.
  curl_share_setopt(share, CURLSHOPT_USERDATA, client.get());
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  return client;
}

Result<CurlEasy> HttpClient::new_request() const {
  CurlEasy handle(curl_easy_init());
  if (!handle) return fail("error building the HTTP request: out of memory");
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_SHARE, share_);
  curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent_.c_str());
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout_.count()));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  return handle;
}

}  // namespace lumora
