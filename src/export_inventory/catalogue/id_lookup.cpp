/*
 * Maps identifiers to numbers through two tables, one for texts of exactly 36 characters and one
 * for all others. assign and find must pick the table by the same length test, or stored
 * identifiers would not be found again.
 */
#include "export_inventory/catalogue/id_lookup.h"

#include <cstring>

namespace export_inventory {

namespace {

// Copying with memcpy allows a read at any offset, where a pointer cast could break alignment and
// aliasing rules.
uint64_t load64(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

std::size_t id_index::uuid_hash::operator()(const uuid& u) const noexcept {
  // The table mixes the bits of this value itself, so folding the key's words together is enough;
  // the first 32 characters carry almost all of a uuid's randomness.
  const char* t = u.text.data();
  // The last load starts at 28, not 32, so its eight bytes end exactly at character 36 and overlap
  // the previous word by four.
  const uint64_t folded = load64(t) ^ (load64(t + 8) * 0x9e3779b97f4a7c15ULL) ^
                          (load64(t + 16) * 0xc2b2ae3d27d4eb4fULL) ^
                          (load64(t + 24) * 0x165667b19e3779f9ULL) ^ load64(t + 28);
  return static_cast<std::size_t>(folded);
}

// Only the table for 36-character identifiers is sized ahead.
void id_index::reserve(std::size_t ids) { uuids_.reserve(ids); }

void id_index::assign(std::string_view id, uint32_t number) {
  if (id.size() == UUID_LENGTH) {
    uuid key;
    std::memcpy(key.text.data(), id.data(), UUID_LENGTH);
    uuids_.insert_or_assign(key, number);
  } else {
    others_.insert_or_assign(std::string(id), number);
  }
}

uint32_t id_index::find(std::string_view id) const {
  if (id.size() == UUID_LENGTH) {
    uuid key;
    std::memcpy(key.text.data(), id.data(), UUID_LENGTH);
    auto it = uuids_.find(key);
    return it == uuids_.end() ? NONE : it->second;
  }
  auto it = others_.find(id);
  return it == others_.end() ? NONE : it->second;
}

// The views handed to `visit` point into the stored keys, so a visitor must copy an identifier it
// wants to keep and must not change the index during the walk.
void id_index::for_each(const std::function<void(std::string_view, uint32_t)>& visit) const {
  for (const auto& [u, number] : uuids_)
    visit(std::string_view(u.text.data(), UUID_LENGTH), number);
  for (const auto& [text, number] : others_) visit(text, number);
}

}  // namespace export_inventory
