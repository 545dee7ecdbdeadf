// The dialogs on Windows: the native file dialogs, each owned by a hidden top-most window that
// lives only while its dialog is open, so that the dialog comes up in front of the browser.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <objbase.h>
#include <shobjidl.h>
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "valorant_zelvo_app/platform/dialogs.h"
#include "valorant_zelvo_app/platform/win32_text.h"

namespace valorant_zelvo_app::platform {

namespace {

namespace fs = std::filesystem;

// Owns one COM reference and releases it when the scope ends, also when `check` throws halfway
// through a dialog. Copying is deleted because two owners would release the same reference twice.
template <class T>
class com_ptr {
 public:
  com_ptr() = default;
  ~com_ptr() {
    if (p_) p_->Release();
  }
  com_ptr(const com_ptr&) = delete;
  com_ptr& operator=(const com_ptr&) = delete;

  // For out-parameters of COM calls. It doesn't release a pointer already held, so call it only
  // while the object is still empty.
  T** put() { return &p_; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Turns a failed HRESULT into an exception. Every success code passes, not just S_OK. E_FAIL, for
// example, ends the message with "(HRESULT 0x80004005)"; eight digits and the terminator fit well
// within the buffer.
void check(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr)) return;
  char code[16];
  std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(hr));
  throw std::runtime_error(std::string(what) + " (HRESULT 0x" + code + ")");
}

// The hidden owner: never shown, top-most, and without a task-bar button.
class owner_window {
 public:
  owner_window() {
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_) throw std::runtime_error("Besitzerfenster konnte nicht erzeugt werden");
    // SWP_NOACTIVATE keeps the focus where it is; the other two flags make the zero position and
    // size arguments ignored.
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ~owner_window() { DestroyWindow(hwnd_); }
  owner_window(const owner_window&) = delete;
  owner_window& operator=(const owner_window&) = delete;

  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// Best effort: with an empty path, a folder that doesn't exist or a shell error, the dialog opens
// wherever it would by itself. A wrong start folder is no reason to fail the export.
void set_start_folder(IFileDialog* dialog, const fs::path& dir) {
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return;
  com_ptr<IShellItem> folder;
  if (SUCCEEDED(SHCreateItemFromParsingName(dir.c_str(), nullptr, IID_PPV_ARGS(folder.put())))) {
    dialog->SetFolder(folder.get());
  }
}

// Shows the dialog with a fresh owner; false when the user cancelled. The owner is destroyed as
// soon as Show returns, before the caller writes anything.
bool show_owned(IFileDialog* dialog) {
  HRESULT hr;
  {
    owner_window owner;
    hr = dialog->Show(owner.get());
  }
  // Cancelling arrives as a failure code too, so it must be picked out before `check`, which would
  // throw on it.
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return false;
  check(hr, "Dialog konnte nicht angezeigt werden");
  return true;
}

fs::path chosen_path(IFileDialog* dialog) {
  com_ptr<IShellItem> item;
  check(dialog->GetResult(item.put()), "Dialog lieferte keine Auswahl");
  PWSTR raw = nullptr;
  // An item without a file system path fails here instead of yielding a display name. On success
  // the shell allocates the string and the caller has to free it with CoTaskMemFree; `out` holds
  // its own copy by then.
  check(item->GetDisplayName(SIGDN_FILESYSPATH, &raw), "Auswahl ist kein Dateipfad");
  fs::path out(raw);
  CoTaskMemFree(raw);
  return out;
}

}  // namespace

std::optional<fs::path> native_save_dialog(const save_dialog_options& options) {
  // Declared before the dialog pointer so that it is destroyed after it: the interfaces must be
  // released before COM is uninitialised on this thread.
  com_scope com;
  com_ptr<IFileSaveDialog> dialog;
  check(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                         IID_PPV_ARGS(dialog.put())),
        "Speichern-Dialog nicht verfügbar");
  DWORD flags = 0;
  // The existing options are read first and only added to, since SetOptions replaces the whole set
  // and would otherwise drop the dialog's defaults.
  check(dialog->GetOptions(&flags), "Dialog-Einstellungen");
  check(dialog->SetOptions(flags | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST),
        "Dialog-Einstellungen");
  std::wstring label = widen(options.file_type_label);
  std::wstring pattern = widen(options.file_type_pattern);
  if (!pattern.empty()) {
    // The filter only points into `label` and `pattern`, so both strings have to be named
    // variables that outlive the SetFileTypes call.
    COMDLG_FILTERSPEC filter{label.c_str(), pattern.c_str()};
    check(dialog->SetFileTypes(1, &filter), "Dateityp");
  }
  // The dialog wants the default extension without its dot.
  std::string ext = options.default_extension;
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  // With this set, the dialog itself completes a name typed without an extension, so
  // FOS_OVERWRITEPROMPT asks about the completed name: "card" becomes "card.png" before the check.
  if (!ext.empty()) check(dialog->SetDefaultExtension(widen(ext).c_str()), "Standard-Endung");
  check(dialog->SetFileName(widen(options.initial_file).c_str()), "Dateiname");
  // The result is ignored: without the title the dialog still works under its standard caption.
  if (!options.title.empty()) dialog->SetTitle(widen(options.title).c_str());
  set_start_folder(dialog.get(), options.initial_dir);
  if (!show_owned(dialog.get())) return std::nullopt;
  return chosen_path(dialog.get());
}

std::optional<fs::path> native_folder_dialog(const folder_dialog_options& options) {
  com_scope com;
  com_ptr<IFileOpenDialog> dialog;
  check(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                         IID_PPV_ARGS(dialog.put())),
        "Ordner-Dialog nicht verfügbar");
  DWORD flags = 0;
  check(dialog->GetOptions(&flags), "Dialog-Einstellungen");
  // FOS_PICKFOLDERS turns the open dialog into a folder chooser; FOS_FORCEFILESYSTEM limits it to
  // items that `chosen_path` can express as a path.
  check(dialog->SetOptions(flags | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST),
        "Dialog-Einstellungen");
  if (!options.title.empty()) dialog->SetTitle(widen(options.title).c_str());
  set_start_folder(dialog.get(), options.initial_dir);
  if (!show_owned(dialog.get())) return std::nullopt;
  return chosen_path(dialog.get());
}

}  // namespace valorant_zelvo_app::platform
