#include "client/http_session.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

TEST(RetryPolicy, PausesDoubleAfterAnImmediateFirstRetry) {
  EXPECT_EQ(client::backoff_pause_s(1, 1.0), 0.0);
  EXPECT_EQ(client::backoff_pause_s(2, 1.0), 2.0);
  EXPECT_EQ(client::backoff_pause_s(3, 1.0), 4.0);
  EXPECT_EQ(client::backoff_pause_s(3, 0.5), 2.0);
  test_support::scoped_env unset("ZELVO_RETRY_BACKOFF", std::nullopt);
  EXPECT_EQ(client::retry_backoff_factor(), 1.0);
  test_support::scoped_env set("ZELVO_RETRY_BACKOFF", "0.25");
  EXPECT_EQ(client::retry_backoff_factor(), 0.25);
}

}  // namespace
