// SHA-1 from Windows' own cryptography (CNG), so the Windows build carries no OpenSSL for it.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// bcrypt.h needs the base types of windows.h.
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/encoding.h"

namespace common {

namespace {

void check(NTSTATUS status, const char* what) {
  if (BCRYPT_SUCCESS(status)) return;
  throw std::runtime_error(std::string("SHA-1: ") + what + " fehlgeschlagen (Status " +
                           std::to_string(static_cast<unsigned long>(status)) + ")");
}

// The SHA-1 provider, opened once for the process (a provider handle may be shared by threads;
// each hash object below is used by one thread only). Never closed: it lives as long as the
// process.
BCRYPT_ALG_HANDLE sha1_provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    check(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA1_ALGORITHM, nullptr, 0), "Anbieter");
    return h;
  }();
  return provider;
}

}  // namespace

sha1_digest _sha1(std::string_view bytes) {
  sha1_digest digest{};
  // The hash object takes ULONG lengths, so very large inputs are fed in pieces.
  BCRYPT_HASH_HANDLE hash = nullptr;
  check(BCryptCreateHash(sha1_provider(), &hash, nullptr, 0, nullptr, 0, 0), "Anlegen");
  NTSTATUS status = 0;
  constexpr size_t CHUNK = 1u << 30;
  for (size_t pos = 0; pos < bytes.size() && BCRYPT_SUCCESS(status); pos += CHUNK) {
    const size_t n = std::min(CHUNK, bytes.size() - pos);
    status = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + pos)),
                            static_cast<ULONG>(n), 0);
  }
  if (BCRYPT_SUCCESS(status)) {
    status = BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  }
  BCryptDestroyHash(hash);
  check(status, "Berechnung");
  return digest;
}

}  // namespace common
