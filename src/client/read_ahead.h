#pragma once
// Reads started ahead of their use. Against the real services every answer takes 100-300 ms,
// and most of an operation's reads need nothing but the tokens: the pipeline starts them at
// once, and each reader later takes its answer in its own turn, so the order of everything the
// player sees (progress texts, warnings, the record) stays that of one read after the other.
//
// A read is named by a key (the session uses method, address and time-out). take() returns the
// answer of the oldest read started under that key and not taken yet, or rethrows the very
// failure that read ended with (the retry policy ran inside it as for any request); with none
// left under the key it gives nullopt and the caller reads itself. A pipeline that asks for the
// same thing twice starts it twice: each ask is its own request, as it was one at a time. A read
// not yet picked up by a worker when it is taken runs on the taking thread, so a take never waits
// behind the queue.
//
// Requests in flight are bounded per service (service_slot), whoever sends them. With the
// bound 1 (the test setting max_in_flight = 1) nothing is started ahead: every read happens
// when its reader asks, one at a time, exactly as without this facility.
//
// Destroying a read_ahead drops the reads not begun and waits for those running, so no thread
// outlives the operation that owns it. Thread-safe.

#include <boost/json/value.hpp>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace client {

// Requests one service (player data, shared content, the catalogue) may have in flight at once
// from this process: an export asks the player-data service about 40 things, 20 of them only
// once the match history is there; at 120 ms per answer, 6 at once took the warm export to
// about 1.0 s, 8 to 0.75 s, 12 to 0.65 s (bench/README.md). 8 keeps it well below a second
// while staying close to what a browser opens to one host.
inline constexpr int MAX_IN_FLIGHT_PER_SERVICE = 8;

// MAX_IN_FLIGHT_PER_SERVICE, or the settings' max_in_flight (a test setting) when they name one.
int max_in_flight();

// Holds one of the in-flight places of `service` (a base address) for its lifetime; waits while
// all are taken.
class service_slot {
 public:
  explicit service_slot(std::string service);
  ~service_slot();
  service_slot(const service_slot&) = delete;
  service_slot& operator=(const service_slot&) = delete;

 private:
  std::string service_;
};

class read_ahead {
 public:
  using fetch_fn = std::function<boost::json::value()>;

  // At most `workers` threads, started as reads arrive.
  explicit read_ahead(std::size_t workers);
  ~read_ahead();
  read_ahead(const read_ahead&) = delete;
  read_ahead& operator=(const read_ahead&) = delete;

  // False with the bound 1: start() then does nothing.
  bool enabled() const { return enabled_; }

  // Starts `fetch` under `key` (one more read under it).
  void start(const std::string& key, fetch_fn fetch);

  // Whether a read under `key` waits to be taken.
  bool started(const std::string& key);

  // The answer of the read under `key`, once (see above).
  std::optional<boost::json::value> take(const std::string& key);

  // Installs `ahead` as the calling thread's read-ahead for the catalogue's cached reads
  // (client/response_cache.h) while the scope lives; nullptr installs none.
  class scope {
   public:
    explicit scope(read_ahead* ahead);
    ~scope();
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;

   private:
    read_ahead* previous_;
  };
  // The read-ahead installed on this thread, or nullptr.
  static read_ahead* current();

 private:
  struct job;
  void work();
  static void run(job& j);

  const bool enabled_;
  const std::size_t max_workers_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::unordered_map<std::string, std::deque<std::shared_ptr<job>>> jobs_;
  std::vector<std::shared_ptr<job>> queue_;  // not begun yet, oldest first
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace client
