// The zenity dialogs, with a stand-in zenity on PATH that records its calls.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/paths.h"
#include "support/test_support.h"
#include "valorant_zelvo_app/platform/dialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace valorant_zelvo_app::platform;

// The stand-in answers the file selection with the first line of `chosen.txt` (removing it) and
// the question with the status in `replace.txt`; every call's arguments go to `calls.txt`.
class zenity_dialogs : public ::testing::Test {
 protected:
  test_support::temp_dir root;
  fs::path bin = root.path() / "bin";
  fs::path files = root.path() / "files";
  test_support::scoped_env path{"PATH", bin.string() + ":/usr/bin:/bin"};
  test_support::scoped_settings display{[](common::settings& s) { s.desktop_display = true; }};
  test_support::scoped_settings answers{[](common::settings& s) { s.dialog_answers.clear(); }};

  void SetUp() override {
    fs::create_directories(bin);
    fs::create_directories(files);
    const std::string dir = root.path().string();
    common::write_file_atomic(bin / "zenity",
                              "#!/bin/sh\n"
                              "printf '%s|' \"$@\" >> '" +
                                  dir +
                                  "/calls.txt'\n"
                                  "echo >> '" +
                                  dir +
                                  "/calls.txt'\n"
                                  "case \"$1\" in\n"
                                  "  --question) exit $(cat '" +
                                  dir +
                                  "/replace.txt') ;;\n"
                                  "esac\n"
                                  "head -n 1 '" +
                                  dir +
                                  "/chosen.txt'\n"
                                  "sed -i 1d '" +
                                  dir + "/chosen.txt'\n");
    ::chmod((bin / "zenity").c_str(), 0755);
  }

  std::string calls() { return common::read_file(root.path() / "calls.txt"); }

  save_dialog_options png() {
    return {"Bild speichern", files, "bild.png", ".png", "PNG Bild", "*.png"};
  }
};

TEST_F(zenity_dialogs, OverwriteQuestionNamesTheFinalFileName) {
  common::write_file_atomic(files / "card.png", "old");
  common::write_file_atomic(root.path() / "chosen.txt",
                            (files / "card").string() + "\n" + (files / "neu").string() + "\n");
  // Declined: back to the dialog, which then gets a name that is free.
  common::write_file_atomic(root.path() / "replace.txt", "1");
  EXPECT_EQ(native_save_dialog(png()), files / "neu.png");
  std::string log = calls();
  EXPECT_EQ(log.find("--confirm-overwrite"), std::string::npos) << log;
  EXPECT_NE(log.find("--text=Die Datei „card.png“ gibt es schon.\nMöchtest du sie ersetzen?|"),
            std::string::npos)
      << log;
  // The second dialog proposes the name that was declined.
  EXPECT_NE(log.find("--filename=" + (files / "card.png").string() + "|"), std::string::npos);

  // Accepted: the final name is the answer.
  fs::remove(root.path() / "calls.txt");
  common::write_file_atomic(root.path() / "chosen.txt", (files / "card").string() + "\n");
  common::write_file_atomic(root.path() / "replace.txt", "0");
  EXPECT_EQ(native_save_dialog(png()), files / "card.png");

  // A free name is not asked about.
  fs::remove(root.path() / "calls.txt");
  common::write_file_atomic(root.path() / "chosen.txt", (files / "frei").string() + "\n");
  EXPECT_EQ(native_save_dialog(png()), files / "frei.png");
  EXPECT_EQ(calls().find("--question"), std::string::npos);
}

TEST_F(zenity_dialogs, CancelAndFailureOfTheQuestion) {
  common::write_file_atomic(files / "card.png", "old");
  common::write_file_atomic(root.path() / "chosen.txt", (files / "card.png").string() + "\n");
  common::write_file_atomic(root.path() / "replace.txt", "5");
  EXPECT_THROW(native_save_dialog(png()), std::runtime_error);
  // An empty selection (zenity closed) is a cancel.
  common::write_file_atomic(root.path() / "chosen.txt", "");
  EXPECT_EQ(native_save_dialog(png()), std::nullopt);
}

}  // namespace
