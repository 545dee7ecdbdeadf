// The default browser on Windows: ShellExecuteW with the "open" verb.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs the declarations of windows.h before it.
#include <shellapi.h>

#include <stdexcept>
#include <string>

#include "valorant_zelvo_app/platform/browser.h"
#include "valorant_zelvo_app/platform/win32_text.h"

namespace valorant_zelvo_app::platform {

namespace {

// One argument quoted for CreateProcessW so that CommandLineToArgvW gives it back unchanged.
std::wstring quote_argument(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

void open_with_system_browser(const std::string& url) {
  com_scope com;
  std::wstring wide = widen(url);
  HINSTANCE rc = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success with a value greater than 32.
  if (reinterpret_cast<INT_PTR>(rc) <= 32) {
    throw std::runtime_error("ShellExecute-Fehler " +
                             std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(rc))));
  }
}

void run_browser_program(const std::string& program, const std::string& url) {
  std::wstring command = quote_argument(widen(program)) + L" " + quote_argument(widen(url));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi)) {
    throw std::runtime_error(program + " konnte nicht gestartet werden (Fehler " +
                             std::to_string(GetLastError()) + ")");
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (code != 0) throw std::runtime_error(program + " endete mit Status " + std::to_string(code));
}

}  // namespace valorant_zelvo_app::platform
