#include "client/read_ahead.h"

#include <algorithm>
#include <map>

#include "common/settings.h"

namespace client {

namespace {

std::mutex slots_mutex;
std::condition_variable slots_cv;
std::map<std::string, int, std::less<>> slots_taken;

thread_local read_ahead* installed = nullptr;

}  // namespace

int max_in_flight() {
  return common::current_settings().max_in_flight.value_or(MAX_IN_FLIGHT_PER_SERVICE);
}

service_slot::service_slot(std::string service) : service_(std::move(service)) {
  const int bound = max_in_flight();
  std::unique_lock lock(slots_mutex);
  slots_cv.wait(lock, [&] { return slots_taken[service_] < bound; });
  ++slots_taken[service_];
}

service_slot::~service_slot() {
  {
    std::lock_guard lock(slots_mutex);
    if (--slots_taken[service_] == 0) slots_taken.erase(service_);
  }
  slots_cv.notify_all();
}

struct read_ahead::job {
  enum class state { queued, running, done };
  fetch_fn fetch;
  state st = state::queued;
  std::optional<boost::json::value> answer;
  std::exception_ptr failure;
};

read_ahead::read_ahead(std::size_t workers)
    : enabled_(max_in_flight() > 1 && workers > 0), max_workers_(workers) {}

read_ahead::~read_ahead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  cv_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void read_ahead::start(const std::string& key, fetch_fn fetch) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  auto j = std::make_shared<job>();
  j->fetch = std::move(fetch);
  jobs_[key].push_back(j);
  queue_.push_back(std::move(j));
  // A worker woken for an earlier read still counts as idle until it takes that read: only
  // where more reads wait than idle workers does a worker of its own start.
  if (queue_.size() > idle_ && workers_.size() < max_workers_) {
    workers_.emplace_back([this] { work(); });
  } else {
    cv_.notify_one();
  }
}

void read_ahead::run(job& j) {
  try {
    j.answer = j.fetch();
  } catch (...) {
    j.failure = std::current_exception();
  }
  j.fetch = nullptr;  // what it captured goes with the read
}

void read_ahead::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    std::shared_ptr<job> j = std::move(queue_.front());
    queue_.erase(queue_.begin());
    j->st = job::state::running;
    lock.unlock();
    run(*j);
    lock.lock();
    j->st = job::state::done;
    cv_.notify_all();
  }
}

bool read_ahead::started(const std::string& key) {
  std::lock_guard lock(mutex_);
  return jobs_.contains(key);
}

std::optional<boost::json::value> read_ahead::take(const std::string& key) {
  std::unique_lock lock(mutex_);
  auto found = jobs_.find(key);
  if (found == jobs_.end()) return std::nullopt;
  std::shared_ptr<job> j = std::move(found->second.front());
  found->second.pop_front();
  if (found->second.empty()) jobs_.erase(found);
  if (j->st == job::state::queued) {
    queue_.erase(std::find(queue_.begin(), queue_.end(), j));
    lock.unlock();
    run(*j);
  } else {
    cv_.wait(lock, [&] { return j->st == job::state::done; });
    lock.unlock();
  }
  if (j->failure) std::rethrow_exception(j->failure);
  return std::move(j->answer);
}

read_ahead::scope::scope(read_ahead* ahead) : previous_(installed) { installed = ahead; }
read_ahead::scope::~scope() { installed = previous_; }
read_ahead* read_ahead::current() { return installed; }

}  // namespace client
