#pragma once
// A minimal blocking HTTP client on libcurl for the tests of the server pieces (net_tests,
// emulator_tests). Header-only so that only test executables link libcurl. One test_client
// keeps its connection between requests (keep-alive), like a real client would.

#include <curl/curl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/http_message.h"

namespace net::testing {

struct client_response {
  bool ok = false;    // false: no answer (connection failed, dropped or timed out)
  std::string error;  // curl's description when !ok
  long status = 0;
  std::string body;
  header_fields headers;     // names lower-cased
  long new_connections = 0;  // connections opened for this request (0: an old one was reused)

  const std::string* header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
      if (n == name) return &v;
    }
    return nullptr;
  }
};

class test_client {
 public:
  test_client() : curl_(curl_easy_init()) {}
  ~test_client() { curl_easy_cleanup(curl_); }
  test_client(const test_client&) = delete;
  test_client& operator=(const test_client&) = delete;

  // Sends one request; TLS certificates are not verified (the servers under test use
  // self-signed ones).
  client_response fetch(const std::string& method, const std::string& url,
                        const header_fields& headers = {},
                        const std::optional<std::string>& body = std::nullopt,
                        long timeout_ms = 5000) {
    client_response out;
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "HEAD") curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    if (body) {
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body->c_str());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    curl_slist* list = nullptr;
    for (const auto& [n, v] : headers) list = curl_slist_append(list, (n + ": " + v).c_str());
    list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &write_body);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &write_header);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &out.headers);
    CURLcode rc = curl_easy_perform(curl_);
    curl_slist_free_all(list);
    curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &out.new_connections);
    if (rc != CURLE_OK) {
      out.error = curl_easy_strerror(rc);
      return out;
    }
    out.ok = true;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &out.status);
    return out;
  }

  client_response get(const std::string& url, const header_fields& headers = {}) {
    return fetch("GET", url, headers);
  }

 private:
  static size_t write_body(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
  }
  static size_t write_header(char* data, size_t size, size_t n, void* user) {
    std::string line(data, size * n);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      std::string value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
      while (!value.empty() &&
             (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) {
        value.pop_back();
      }
      static_cast<header_fields*>(user)->emplace_back(std::move(name), std::move(value));
    }
    return size * n;
  }

  CURL* curl_;
};

}  // namespace net::testing
