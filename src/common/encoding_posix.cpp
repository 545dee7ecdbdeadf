/*
 * Hashes the whole byte view in one call to OpenSSL's SHA1 and returns the digest.
 */
#include <openssl/sha.h>

#include "common/encoding.h"

namespace common {

sha1_digest _sha1(std::string_view bytes) {
  sha1_digest digest{};
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return digest;
}

}  // namespace common
