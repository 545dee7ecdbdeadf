#pragma once
// A certificate and private key for a local TLS listener.

#include <string>
#include <string_view>

namespace emulator {

struct tls_identity {
  std::string certificate_pem;
  std::string private_key_pem;  // unencrypted PKCS#8; keep it in memory only
};

// A fresh self-signed certificate (ECDSA P-256, SHA-256) for `common_name`, valid from one hour
// ago for one year, with that name as the subject alternative name (as an IP address when it
// reads as one, else as a DNS name). Generated in memory with OpenSSL; nothing is written to disk.
// Throws std::runtime_error when OpenSSL fails.
tls_identity make_self_signed_identity(std::string_view common_name = "127.0.0.1");

}  // namespace emulator
