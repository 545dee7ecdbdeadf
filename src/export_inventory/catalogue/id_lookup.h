#pragma once
// Lookups by catalogue identifier for the large catalogue lists: thousands of skin levels and
// chromas, each mapping to a record that many of them share (the data of its skin, the name of its
// weapon).
//
// The catalogue's identifiers are uuids, 36 characters each. Those are kept in place, as fixed
// 36-byte keys in an open-addressing table, so building a lookup allocates no key and a lookup
// walks no node list. Identifiers of any other length are kept as texts in a second table.
// Identifiers are compared exactly, as the catalogue gives them: "ABC…" and "abc…" are two.

#include <array>
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace export_inventory {

// The hash of the lookups' text keys. It takes any text (std::string, std::string_view, a
// literal), so that find(), count() and contains() need no temporary std::string. It is
// deliberately not noexcept: libstdc++ then keeps each key's hash in its node and never hashes a
// stored key again when it walks a bucket.
struct text_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// Identifier -> a number. Not thread-safe for writing; concurrent reads are fine.
class id_index {
 public:
  static constexpr uint32_t NONE = UINT32_MAX;

  void reserve(std::size_t ids);
  // Maps `id` to `number`, replacing an earlier number of the same identifier.
  void assign(std::string_view id, uint32_t number);
  // The number of `id`, or NONE.
  uint32_t find(std::string_view id) const;
  std::size_t size() const { return uuids_.size() + others_.size(); }
  // Calls visit(id, number) for every identifier, in no particular order.
  void for_each(const std::function<void(std::string_view, uint32_t)>& visit) const;

 private:
  // An identifier of a uuid's length, its characters as they are.
  static constexpr std::size_t UUID_LENGTH = 36;
  struct uuid {
    std::array<char, UUID_LENGTH> text;
    bool operator==(const uuid&) const = default;
  };
  struct uuid_hash {
    std::size_t operator()(const uuid& u) const noexcept;
  };

  boost::unordered_flat_map<uuid, uint32_t, uuid_hash> uuids_;
  std::unordered_map<std::string, uint32_t, text_hash, std::equal_to<>> others_;
};

// Identifier -> record, where many identifiers share one record: each record is stored once, and
// each identifier holds its record's number.
//   if (const skin_data* skin = map.find(id)) use(skin->icon);
template <typename T>
class id_lookup {
 public:
  using record_number = uint32_t;

  id_lookup() = default;
  // Each identifier with a record of its own (for small fixed lookups).
  id_lookup(std::initializer_list<std::pair<std::string_view, T>> entries) {
    for (const auto& [id, record] : entries) assign(id, add_record(record));
  }

  void reserve(std::size_t ids) { index_.reserve(ids); }
  // Stores a record; returns its number for assign().
  record_number add_record(T record) {
    records_.push_back(std::move(record));
    return static_cast<record_number>(records_.size() - 1);
  }
  // Lets `id` name the record `number`, replacing what it named before.
  void assign(std::string_view id, record_number number) { index_.assign(id, number); }

  // The record of `id`; nullptr when the lookup does not know it.
  const T* find(std::string_view id) const {
    const uint32_t number = index_.find(id);
    return number == id_index::NONE ? nullptr : &records_[number];
  }
  bool contains(std::string_view id) const { return index_.find(id) != id_index::NONE; }
  // The number of identifiers.
  std::size_t size() const { return index_.size(); }
  bool empty() const { return size() == 0; }
  // Calls visit(id, record) for every identifier, in no particular order.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    index_.for_each([&](std::string_view id, uint32_t number) { visit(id, records_[number]); });
  }

 private:
  std::vector<T> records_;
  id_index index_;
};

}  // namespace export_inventory
