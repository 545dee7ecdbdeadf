// The TLS front before a plain server: what a client sees through it must be what the plain
// server answers, connection behaviour included.

#include "emulator/tls_listener.h"

#include <gtest/gtest.h>

#include <string>

#include "net/http_server.h"
#include "support/net_test_client.h"

namespace emulator {
namespace {

using net::testing::test_client;

net::http_response echo(const net::http_request& req) {
  if (req.path() == "/drop") {
    net::http_response r;
    r.drop_connection = true;
    return r;
  }
  return net::http_response::text(200,
                                  req.method + " " + std::string(req.path()) + " body=" + req.body);
}

TEST(tls_identity, is_a_pem_certificate_and_key) {
  const tls_identity id = make_self_signed_identity("127.0.0.1");
  EXPECT_EQ(id.certificate_pem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
  EXPECT_EQ(id.private_key_pem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
}

TEST(tls_listener, relays_requests_over_one_kept_alive_connection) {
  net::http_server plain({}, echo);
  plain.start();
  tls_listener front(make_self_signed_identity("127.0.0.1"), plain.port());
  front.start();
  const std::string base = "https://127.0.0.1:" + std::to_string(front.port());
  test_client c;

  auto first = c.get(base + "/secure");
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "GET /secure body=");
  // A body larger than one relay chunk, so it crosses in pieces.
  const std::string big(100 * 1024, 'x');
  auto second = c.fetch("POST", base + "/upload", {}, big);
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(second.body, "POST /upload body=" + big);
  EXPECT_EQ(second.new_connections, 0) << "the kept-alive TLS connection was not reused";

  // Plain HTTP on the TLS port gets no answer; a dropped connection behind the front is dropped
  // in front of it, and the front goes on serving.
  EXPECT_FALSE(c.get("http://127.0.0.1:" + std::to_string(front.port()) + "/secure").ok);
  EXPECT_FALSE(c.get(base + "/drop").ok);
  auto after = c.get(base + "/again");
  ASSERT_TRUE(after.ok) << after.error;
  EXPECT_EQ(after.body, "GET /again body=");

  front.stop();
  EXPECT_FALSE(test_client().get(base + "/secure").ok);
}

TEST(tls_listener, refuses_an_unusable_identity) {
  tls_listener front(tls_identity{"not a certificate", "not a key"}, 1);
  EXPECT_THROW(front.start(), std::runtime_error);
}

}  // namespace
}  // namespace emulator
