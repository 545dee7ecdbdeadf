#pragma once
// The world generator's random numbers: xoshiro256** seeded through splitmix64.
//
// Every draw is built from the raw 64-bit output with integer and exactly rounded double
// arithmetic only. The standard library's distribution classes are avoided on purpose: their
// algorithms are not fixed by the standard, so the same seed would give different worlds with
// different standard libraries. std::shuffle has the same problem, hence shuffle() here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emulator::world_gen {

// One step of splitmix64: advances `state` and returns the next output.
uint64_t splitmix64(uint64_t& state);

class prng {
 public:
  // An independent stream for one part of the world: the same seed and label always give the
  // same stream, and different labels give unrelated streams, so adding draws to one part of
  // the generator does not reshuffle the others.
  prng(uint64_t seed, std::string_view label);

  uint64_t next();
  // Uniform whole number in [lo, hi], both inclusive. Requires lo <= hi.
  int64_t between(int64_t lo, int64_t hi);
  // Uniform index in [0, n). Requires n > 0.
  size_t index(size_t n);
  // Uniform in [0, 1) with 53 random bits.
  double unit();
  // True with probability p.
  bool chance(double p);
  // An index drawn with the given non-negative weights (at least one positive).
  size_t weighted(const std::vector<double>& weights);
  // A random version-4 UUID in lower-case hexadecimal with hyphens.
  std::string uuid();
  // `n` random bytes.
  std::string bytes(size_t n);

  template <class T>
  void shuffle(std::vector<T>& v) {
    // Element-wise moves rather than std::swap, so std::vector<bool> works as well.
    for (size_t i = v.size(); i > 1; --i) {
      const size_t j = index(i);
      T tmp = std::move(v[i - 1]);
      v[i - 1] = std::move(v[j]);
      v[j] = std::move(tmp);
    }
  }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[index(v.size())];
  }

 private:
  uint64_t s_[4];
};

}  // namespace emulator::world_gen
