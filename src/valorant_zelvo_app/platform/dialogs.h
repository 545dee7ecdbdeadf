#pragma once
// The save-file and choose-folder dialogs of the file exports.
//
// Windows: the native IFileSaveDialog / IFileOpenDialog (FOS_PICKFOLDERS), owned by a hidden
// top-most window created for the one dialog and destroyed as soon as it returns
// (dialogs_win32.cpp). Elsewhere: zenity, started without a shell (dialogs_posix.cpp); zenity
// has no owner window, it is a modal dialog of its own.
//
// Scripted answers (tests, unattended runs): when the settings name a dialog answers file
// (ZELVO_DIALOG_ANSWERS), no dialog is shown. Each dialog instead takes the first line of that file
// as the chosen path and removes the line from the file; an empty line means "cancelled". For a
// save dialog, a line ending in "/" names a folder in which the user accepts the proposed file
// name. A file without lines left is a dialog failure.
//
// Each dialog is modal and runs on the calling thread.

#include <filesystem>
#include <optional>
#include <string>

namespace valorant_zelvo_app::platform {

struct save_dialog_options {
  std::string title;
  std::filesystem::path initial_dir;  // used when it exists
  std::string initial_file;           // the proposed file name
  std::string default_extension;      // ".png": added when the chosen name has no extension
  std::string file_type_label;        // "PNG Bild"
  std::string file_type_pattern;      // "*.png"
};

struct folder_dialog_options {
  std::string title;
  std::filesystem::path initial_dir;  // used when it exists
};

// The path the user chose, with the default extension added when the name has none; nullopt
// when the user cancelled. Throws std::runtime_error when the dialog cannot be shown.
std::optional<std::filesystem::path> ask_save_path(const save_dialog_options& options);

// The folder the user chose; nullopt when cancelled. Throws std::runtime_error when the dialog
// cannot be shown.
std::optional<std::filesystem::path> ask_folder(const folder_dialog_options& options);

// `chosen` with `extension` appended when its file name has no extension (a name that is only
// a leading-dot name, such as ".png", counts as having none).
std::filesystem::path with_default_extension(const std::filesystem::path& chosen,
                                             const std::string& extension);

// The native dialogs behind ask_save_path / ask_folder (one implementation per platform). The
// save dialog asks before replacing an existing file, about the final name with the default
// extension added (typing "card" where "card.png" exists asks about "card.png").
std::optional<std::filesystem::path> native_save_dialog(const save_dialog_options& options);
std::optional<std::filesystem::path> native_folder_dialog(const folder_dialog_options& options);

}  // namespace valorant_zelvo_app::platform
