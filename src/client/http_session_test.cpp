#include "client/http_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/address_guard.h"
#include "client/session.h"
#include "common/errors.h"
#include "common/json.h"
#include "emulator/tls_listener.h"
#include "net/http_server.h"
#include "support/test_support.h"

namespace {

using client::http_request;
using client::SESSION;

std::string base(const net::http_server& s) {
  return "http://127.0.0.1:" + std::to_string(s.port());
}

TEST(RetryPolicy, PausesDoubleAfterAnImmediateFirstRetry) {
  EXPECT_EQ(client::backoff_pause_s(1, 1.0), 0.0);
  EXPECT_EQ(client::backoff_pause_s(2, 1.0), 2.0);
  EXPECT_EQ(client::backoff_pause_s(3, 1.0), 4.0);
  EXPECT_EQ(client::backoff_pause_s(3, 0.5), 2.0);
}

TEST(RetryPolicy, RetryAfterIsWholeSecondsOrADateAndCapped) {
  // 1 Jan 2026 00:00:00 UTC
  constexpr int64_t NOW = 1767225600;
  // The digit strings take the whole-seconds branch, where eleven digits give the cap without
  // being converted. "-5", "inf" and "soon" are not all digits and fall through to the date
  // parser, which rejects them. The dates are measured against NOW: 20 s ahead stays 20, three
  // hours ahead is held at 60, and a minute in the past (-60) is raised to 0.
  struct {
    const char* value;
    std::optional<double> pause;
  } cases[] = {
      {"0", 0.0},
      {"5", 5.0},
      {" 7 ", 7.0},
      {"60", 60.0},
      {"61", 60.0},
      {"99999999999", 60.0},
      {"Thu, 01 Jan 2026 00:00:20 GMT", 20.0},
      {"Thu, 01 Jan 2026 03:00:00 GMT", 60.0},
      {"Wed, 31 Dec 2025 23:59:00 GMT", 0.0},
      {"inf", std::nullopt},
      {"-5", std::nullopt},
      {"", std::nullopt},
      {"soon", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client::retry_after_pause_s(c.value, NOW), c.pause) << "'" << c.value << "'";
  }
}

// Many threads through the one session at once: every answer must reach its own caller intact.
// Run under the sanitizers, this catches handles or connections shared between threads.
TEST(HttpSession, ConcurrentRequestsFromManyThreads) {
  net::server_options options;
  options.threads = 4;
  net::http_server server(options, [](const net::http_request& req) {
    return net::http_response::json(200, R"({"path": ")" + std::string(req.path()) + R"("})");
  });
  server.start();
  constexpr int THREADS = 12;
  constexpr int REQUESTS = 30;
  std::atomic<int> good{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < THREADS; ++t) {
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before those locals go out of scope.
    workers.emplace_back([&, t] {
      for (int i = 0; i < REQUESTS; ++i) {
        http_request req;
        const std::string path = "/t" + std::to_string(t) + "/r" + std::to_string(i);
        req.url = base(server) + path;
        try {
          // The handler echoes the path, and no two requests use the same one, so an answer
          // delivered to the wrong caller is not counted. A failed request is caught here because
          // an exception leaving a thread function would end the process; it shows up as a total
          // below 12 * 30 = 360.
          if (common::get_string(SESSION().request_json(req), "path") == path) ++good;
        } catch (const std::exception&) {
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(good.load(), THREADS * REQUESTS);
}

// The test time-out setting: a stalled answer ends in milliseconds instead of the request's own
// seconds, as a time-out, retried by the policy like any other; an unreadable setting is ignored.
TEST(HttpSession, TheTestTimeOutSettingEndsAStalledAnswerEarly) {
  std::atomic<int> asked{0};
  net::http_server server({}, [&](const net::http_request&) {
    ++asked;
    net::http_response r = net::http_response::json(200, R"({"late": true})");
    r.delay = std::chrono::milliseconds(3000);
    return r;
  });
  server.start();
  test_support::scoped_settings settings{[](common::settings& s) {
    s.timeout_ms = 150;
    s.retry_backoff = 0;
  }};
  EXPECT_EQ(client::timeout_override_ms(), 150);
  http_request req;
  req.url = base(server) + "/slow";
  req.timeout_s = 10;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(SESSION().request(req), common::RequestError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(asked.load(), 4);
}

TEST(HttpSession, AnAnswerOverTheSizeCapFails) {
  net::http_server server({}, [](const net::http_request& req) {
    // One byte over is the smallest size that must fail, since a body of exactly the cap is still
    // accepted.
    const std::size_t n = req.path() == "/big" ? client::MAX_ANSWER_BYTES + 1 : 1000;
    return net::http_response::text(200, std::string(n, 'x'));
  });
  server.start();
  http_request req;
  req.url = base(server) + "/fits";
  EXPECT_EQ(SESSION().request(req).body.size(), 1000u);
  req.url = base(server) + "/big";
  try {
    SESSION().request(req);
    FAIL() << "an over-size answer was accepted";
  } catch (const common::RequestError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than 64 MiB"), std::string::npos) << e.what();
  }
}

// A redirect must not carry the tokens to another address: requests with the header set do not
// follow it; requests without tokens (catalogue, images) still do.
TEST(HttpSession, TokenRequestsFollowNoRedirect) {
  std::atomic<int> elsewhere{0};
  net::http_server other({}, [&](const net::http_request&) {
    ++elsewhere;
    return net::http_response::json(200, R"({"ok": true})");
  });
  other.start();
  const std::string target = base(other) + "/collect";
  net::http_server pd({}, [&](const net::http_request&) {
    net::http_response r = net::http_response::text(302, "moved");
    r.headers.emplace_back("Location", target);
    return r;
  });
  pd.start();

  test_support::scoped_settings pd_url{[&](common::settings& s) { s.pd_url = base(pd); }};
  client::session session(
      "eu",
      client::token_record{client::secret("access-7f3a"), client::secret("entitlement-9c2e"), "p"},
      "", "release-1");
  EXPECT_THROW(session.pd_get("/store/v1/wallet/p"), common::RequestError);
  EXPECT_THROW(session.pd_post("/store/v3/storefront/p", "{}"), common::RequestError);
  EXPECT_EQ(elsewhere.load(), 0);

  http_request plain;
  plain.url = base(pd) + "/image.png";
  EXPECT_EQ(SESSION().request(plain).status, 200);
  EXPECT_EQ(elsewhere.load(), 1);
}

// The message of the RequestError a request ends with ("" when it did not fail).
std::string failure_of(const http_request& req) {
  try {
    SESSION().request(req);
  } catch (const common::RequestError& e) {
    return e.what();
  }
  return "";
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// A link someone else names reaches no local address: not by number, not by a name that
// resolves to one, not over a connection an earlier request to that address left open, and not
// over plain http; refused at once, without the policy's retries.
TEST(HttpSession, PublicOnlyRequestsReachNoLocalAddress) {
  std::atomic<int> asked{0};
  net::http_server local({}, [&](const net::http_request&) {
    ++asked;
    return net::http_response::text(200, "local secret");
  });
  local.start();
  emulator::tls_listener local_tls(emulator::make_self_signed_identity(), local.port());
  local_tls.start();
  const std::string port = std::to_string(local_tls.port());

  http_request own;
  own.url = "https://127.0.0.1:" + port + "/a.png";
  own.verify_tls = false;  // as for the local client API; the guard must not rest on TLS
  EXPECT_EQ(SESSION().request(own).body, "local secret");
  ASSERT_EQ(asked.load(), 1);

  for (const std::string& url :
       {own.url, "https://localhost:" + port + "/a.png", "http://127.0.0.1:" + port + "/a.png"}) {
    http_request link = own;
    link.url = url;
    link.public_only = true;
    const std::string failure = failure_of(link);
    EXPECT_TRUE(contains(failure, "refused") || contains(failure, "not allowed")) << failure;
  }
  EXPECT_EQ(asked.load(), 1);
}

// The one loopback origin the test setting allows is fetched; its redirects are followed hop by
// hop, each under the same rule, and only so far.
TEST(HttpSession, PublicOnlyRedirectsAreCheckedOnEveryHop) {
  std::atomic<int> elsewhere{0};
  net::http_server other({}, [&](const net::http_request&) {
    ++elsewhere;
    return net::http_response::text(200, "other");
  });
  other.start();
  emulator::tls_listener other_tls(emulator::make_self_signed_identity(), other.port());
  other_tls.start();
  const std::string other_port = std::to_string(other_tls.port());

  std::atomic<int> loops{0};
  net::http_server allowed({}, [&](const net::http_request& req) {
    const std::string path(req.path());
    std::string to;
    if (path == "/img.png") return net::http_response::text(200, "image");
    if (path == "/hop.png") to = "/img.png";
    if (path == "/other.png") to = "http://127.0.0.1:" + other_port + "/x.png";
    if (path == "/named.png") to = "https://localhost:" + other_port + "/x.png";
    if (path == "/loop.png") {
      ++loops;
      to = "/loop.png";
    }
    net::http_response r = net::http_response::text(302, "moved");
    r.headers.emplace_back("Location", to);
    return r;
  });
  allowed.start();

  http_request link;
  link.verify_tls = false;  // so that only the guard keeps the other server unasked
  link.public_only = true;
  link.allowed_loopback_origin = client::url_origin(base(allowed));
  link.url = base(allowed) + "/img.png";
  EXPECT_EQ(SESSION().request(link).body, "image");
  link.url = base(allowed) + "/hop.png";
  EXPECT_EQ(SESSION().request(link).body, "image");
  for (const char* away : {"/other.png", "/named.png"}) {
    link.url = base(allowed) + away;
    EXPECT_TRUE(contains(failure_of(link), "redirected to")) << away;
  }
  EXPECT_EQ(elsewhere.load(), 0);
  link.url = base(allowed) + "/loop.png";
  EXPECT_TRUE(contains(failure_of(link), "more than 5 redirects"));
  EXPECT_EQ(loops.load(), client::MAX_GUARDED_REDIRECTS + 1);

  // Without the setting the same origin is refused like any other local one.
  link.allowed_loopback_origin.clear();
  link.url = base(allowed) + "/img.png";
  EXPECT_TRUE(contains(failure_of(link), "not allowed"));
}

TEST(HttpSession, AnswerCapPerRequestAndBudgetSharedByRequests) {
  net::http_server server({}, [](const net::http_request& req) {
    return net::http_response::text(
        200, std::string(std::stoul(std::string(req.path().substr(1))), 'x'));
  });
  server.start();
  http_request req;
  req.max_answer_bytes = 1000;
  req.url = base(server) + "/1000";
  EXPECT_EQ(SESSION().request(req).body.size(), 1000u);
  req.url = base(server) + "/1001";
  EXPECT_TRUE(contains(failure_of(req), "answer larger than 1000 bytes"));

  client::byte_budget budget(2500);
  req.budget = &budget;
  req.url = base(server) + "/1000";
  EXPECT_EQ(SESSION().request(req).body.size(), 1000u);
  EXPECT_EQ(SESSION().request(req).body.size(), 1000u);
  EXPECT_EQ(budget.left(), 500u);
  EXPECT_TRUE(contains(failure_of(req), "beyond the download budget"));
  EXPECT_LT(budget.left(), 1000u);
}

// Threads that each use the session once leave no more idle handles behind than the bound: the
// server holds every answer until all requests are in, so all of them need a handle at once.
TEST(HttpSession, IdleHandlesAreBounded) {
  constexpr int THREADS = static_cast<int>(client::MAX_IDLE_HANDLES) + 8;
  std::mutex mutex;
  std::condition_variable all_in;
  int arrived = 0;
  net::server_options options;
  options.threads = THREADS + 2;
  net::http_server server(options, [&](const net::http_request&) {
    std::unique_lock lock(mutex);
    ++arrived;
    all_in.notify_all();
    // Bounded, so a broken session fails the test instead of hanging it.
    all_in.wait_for(lock, std::chrono::seconds(20), [&] { return arrived >= THREADS; });
    return net::http_response::json(200, "{}");
  });
  server.start();
  client::http_session session;
  std::vector<std::thread> workers;
  for (int i = 0; i < THREADS; ++i) {
    workers.emplace_back([&] {
      http_request req;
      req.url = base(server) + "/once";
      try {
        session.request(req);
      } catch (const common::RequestError&) {
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(arrived, THREADS);
  EXPECT_EQ(session.idle_handles(), client::MAX_IDLE_HANDLES);
}

}  // namespace
