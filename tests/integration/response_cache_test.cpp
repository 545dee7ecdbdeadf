// The catalogue cache against the emulator: freshness, stale fallback, corrupt files, the retry
// policy as the cache sees it, and a home folder that cannot be written.

#include <gtest/gtest.h>

#include <boost/json/monotonic_resource.hpp>
#include <chrono>
#include <thread>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/errors.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/local_time.h"
#include "support/emulator_fixture.h"

namespace {

namespace fs = std::filesystem;
using client::_cached_get_json;

class ResponseCache : public test_support::emulator_test {
 protected:
  void SetUp() override {
    emulator_test::SetUp();
    test_support::write_world_file(
        world, "catalogue/v1/contenttiers.json",
        R"({"status": 200, "data": [{"uuid": "t1", "displayName": "Neu"}]})");
    start_emulator();
    url = client::catalogue_url("/v1/contenttiers");
  }

  fs::path cache_file() const { return client::cache_dir() / "content_tiers.json"; }

  void write_cache(std::string_view content, std::chrono::hours age) {
    common::write_file_atomic(cache_file(), content);
    fs::last_write_time(cache_file(), fs::file_time_type::clock::now() - age);
  }

  std::string fetch(double max_age = 24) {
    return common::to_json_compact(_cached_get_json(url, "content_tiers", max_age));
  }

  std::string url;
  const std::string served = R"({"status": 200, "data": [{"uuid": "t1", "displayName": "Neu"}]})";
  const std::string cached = R"({"data": [{"uuid": "t1", "displayName": "Alt"}]})";
};

TEST_F(ResponseCache, FetchesOnceThenServesTheFreshFile) {
  EXPECT_EQ(fetch(), served);
  server->set_fault(emulator::fault::parse("GET /catalogue/* drop"));
  EXPECT_EQ(fetch(), served);  // fresh: no request, so the broken service is never noticed
  EXPECT_EQ(requests_to("/catalogue/v1/contenttiers"), 1u);
  // The file is the re-serialised value on one line, non-ASCII escaped.
  EXPECT_EQ(common::read_file(cache_file()), served);
}

TEST_F(ResponseCache, AnswerIsKeptInTheGivenMemoryWhetherFetchedOrRead) {
  boost::json::monotonic_resource arena;
  for (const char* source : {"fetched", "read from the file"}) {
    SCOPED_TRACE(source);
    const boost::json::value answer =
        _cached_get_json(url, "content_tiers", client::CACHE_MAX_AGE_HOURS, &arena);
    EXPECT_EQ(answer.storage().get(), &arena);
    EXPECT_EQ(common::to_json_compact(answer), served);
  }
  EXPECT_EQ(requests_to("/catalogue/v1/contenttiers"), 1u);
}

TEST_F(ResponseCache, FileAsOldAsTheMaximumIsFetchedAgain) {
  write_cache(cached, std::chrono::hours(24));
  EXPECT_EQ(fetch(), served);
  EXPECT_EQ(requests_to("/catalogue/v1/contenttiers"), 1u);
  EXPECT_EQ(common::read_file(cache_file()), served);
}

// The age is measured on the program's one clock, so a test that sets it moves the cache too.
TEST_F(ResponseCache, AgeFollowsTheProgramClock) {
  write_cache(cached, std::chrono::hours(0));
  const int64_t now = common::now_us();
  struct clock_reset {
    ~clock_reset() { common::set_now_for_testing(std::nullopt); }
  } reset;
  common::set_now_for_testing(now + int64_t{23} * 3'600'000'000);
  EXPECT_EQ(fetch(), cached);
  EXPECT_EQ(requests_to("/catalogue/v1/contenttiers"), 0u);
  common::set_now_for_testing(now + int64_t{25} * 3'600'000'000);
  EXPECT_EQ(fetch(), served);
  EXPECT_EQ(requests_to("/catalogue/v1/contenttiers"), 1u);
}

TEST_F(ResponseCache, StaleFileWhenTheServiceFails) {
  struct row {
    const char* fault;
    size_t attempts;
  };
  // The dropped connection comes first: libcurl itself resends once when a pooled keep-alive
  // connection turns out to be dead, which would add one attempt after the other rows.
  const row rows[] = {{"GET /catalogue/* drop", 4},
                      {"GET /catalogue/* status=503", 4},
                      {"GET /catalogue/* status=404", 1},
                      {"GET /catalogue/* not-json", 1}};
  for (const auto& r : rows) {
    write_cache(cached, std::chrono::hours(24 * 30));
    server->clear_requests();
    server->set_fault(emulator::fault::parse(r.fault));
    EXPECT_EQ(fetch(), cached) << r.fault;
    EXPECT_EQ(requests_to("/catalogue/v1/contenttiers"), r.attempts) << r.fault;
  }
}

TEST_F(ResponseCache, NoUsableFileAndAFailingServiceRaises) {
  server->set_fault(emulator::fault::parse("GET /catalogue/* status=500"));
  EXPECT_THROW(fetch(), common::RequestError);
  write_cache("{not json", std::chrono::hours(1));
  EXPECT_THROW(fetch(), common::RequestError);
  write_cache("\"\xff\xfe\"", std::chrono::hours(1));  // not UTF-8
  EXPECT_THROW(fetch(), common::RequestError);
}

TEST_F(ResponseCache, CorruptFileIsReplacedByAWorkingAnswer) {
  write_cache("{not json", std::chrono::hours(1));
  EXPECT_EQ(fetch(), served);
  EXPECT_EQ(common::read_file(cache_file()), served);
}

TEST_F(ResponseCache, MaxAgeZeroStillFallsBackAndFutureFilesAreFresh) {
  write_cache(cached, std::chrono::hours(0));
  EXPECT_EQ(fetch(0), served);
  server->set_fault(emulator::fault::parse("GET /catalogue/* status=502"));
  EXPECT_EQ(fetch(0), served);  // the file just written serves as fallback
  write_cache(cached, std::chrono::hours(-2));
  server->clear_requests();
  EXPECT_EQ(fetch(0), cached);
  EXPECT_EQ(requests_to("/catalogue/"), 0u);
}

TEST_F(ResponseCache, ServiceUnavailableIsRetriedWithGrowingPauses) {
  // Backoff factor 0.05 s: pauses of 0, 0.1 and 0.2 s.
  server->set_fault(emulator::fault::parse("GET /catalogue/* status=503"));
  EXPECT_THROW(fetch(), common::RequestError);
  auto log = server->requests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_GE(log[2].time_ms - log[1].time_ms, 95);
  EXPECT_GE(log[3].time_ms - log[2].time_ms, 195);
  EXPECT_LT(log[1].time_ms - log[0].time_ms, log[2].time_ms - log[1].time_ms);
}

TEST_F(ResponseCache, RetryAfterSetsThePause) {
  server->set_fault(emulator::fault::parse("GET /catalogue/* sequence=503,ok retry-after=1"));
  EXPECT_EQ(fetch(), served);
  auto log = server->requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_GE(log[1].time_ms - log[0].time_ms, 990);  // instead of no pause at all
}

TEST_F(ResponseCache, UnwritableHomeKeepsNothingButAnswers) {
  // A file where the data folder should be: no cache folder can be made, even as root.
  common::write_file_atomic(home.home / ".valorant-zelvo", "not a folder");
  EXPECT_EQ(fetch(), served);
  EXPECT_EQ(fetch(), served);
  EXPECT_EQ(requests_to("/catalogue/v1/contenttiers"), 2u);
}

}  // namespace
