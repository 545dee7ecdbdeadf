#pragma once
// The fault switches in force, with the count of requests each has matched. Thread-safe.

#include <boost/json/value.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "emulator/emulator.h"

namespace emulator {

// What the switches decide for one request.
struct fault_decision {
  fault_action action;  // pass: the normal answer
  std::optional<int> retry_after_s;
  std::chrono::milliseconds delay{0};
};

class fault_table {
 public:
  // Adds `f`, or replaces the switch with the same method and path (its count starts anew).
  void set(const fault& f);
  void clear();

  // Decides for a request and counts it against the switch that applies (the one set last among
  // those that match). No matching switch: pass without delay.
  fault_decision decide(std::string_view method, std::string_view path);

 private:
  struct entry {
    fault f;
    std::size_t count = 0;
  };
  std::mutex mutex_;
  std::vector<entry> entries_;
};

// The switches of a faults.json document: an array of switch objects, or an object whose member
// "faults" is that array. Each object: "method" (default "*"), "path" (glob, required), and any of
// "status": N, "sequence": [N | "drop" | "not-json" | "wrong-shape" | "ok", ...], "drop": true,
// "not_json": true, "wrong_shape": true, "redirect": "URL", "retry_after": S, "delay_ms": MS.
// Throws
// std::invalid_argument naming the problem.
std::vector<fault> faults_from_json(const boost::json::value& doc);

}  // namespace emulator
