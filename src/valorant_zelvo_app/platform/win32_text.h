#pragma once
// UTF-8 to UTF-16 for the Windows pieces of the platform layer (Windows only).

#include <windows.h>
// COM's apartment calls (left out of windows.h by WIN32_LEAN_AND_MEAN).
#include <objbase.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace valorant_zelvo_app::platform {

inline std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                              static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) throw std::runtime_error("ungültiger UTF-8-Text");
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      out.data(), n);
  return out;
}

// Initialises COM (single-threaded apartment) on the calling thread for one scope. A thread that
// already runs in another apartment keeps it; that is fine for the shell calls made here.
class com_scope {
 public:
  com_scope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {
    if (FAILED(hr_) && hr_ != RPC_E_CHANGED_MODE) {
      throw std::runtime_error("COM konnte nicht initialisiert werden");
    }
  }
  ~com_scope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  com_scope(const com_scope&) = delete;
  com_scope& operator=(const com_scope&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace valorant_zelvo_app::platform
