#include "valorant_zelvo_app/file_exports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json.hpp>
#include <chrono>
#include <thread>

#include "common/encoding.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "support/test_support.h"
#include "valorant_zelvo_app/dispatcher.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace valorant_zelvo_app;
using test_support::json_equal;

// The explicit length 16 keeps the three zero bytes before "\rIHDR"; built from the bare literal,
// the string would end at the first of them, after 8 bytes.
const std::string PNG_BYTES = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::string PNG_B64 = common::base64_encode(PNG_BYTES);
const std::string PNG_URI = "data:image/png;base64," + PNG_B64;

// Dialog answers come from a file (ZELVO_DIALOG_ANSWERS); the test reads back what is left of
// it to see how many dialogs were shown.
class FileExports : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  fs::path out = home.root.path() / "out";
  fs::path answers = home.root.path() / "answers.txt";
  test_support::scoped_settings answers_env{
      [&](common::settings& s) { s.dialog_answers = answers; }};

  void SetUp() override { fs::create_directories(out); }

  // Replaces the whole queue, one line per expected dialog. An empty string becomes an empty line,
  // which reads as a cancel, while an empty list leaves no line at all, which reads as a failure.
  void answer(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    common::write_file_atomic(answers, text);
  }
  // "" means that every queued answer was taken; an untouched queue comes back with the line feed
  // after each entry.
  std::string unused_answers() { return common::read_file(answers); }
  std::string path_of(const char* name) { return (out / name).string(); }

  // `args` is the operation's positional argument list: {} leaves the first argument out,
  // {nullptr} passes it as null. The tests use both, as they arrive differently but must end
  // alike.
  static json::value call(std::string_view op, json::array args) { return dispatch(op, args); }
  // The success record shared by save_image and save_json; the wallpaper, video and GIF saves
  // answer with the bare path instead.
  static json::object ok(const std::string& path) { return {{"success", true}, {"path", path}}; }
};

TEST_F(FileExports, UndecodableInputFailsBeforeAnyDialog) {
  answer({path_of("never.png")});
  EXPECT_TRUE(json_equal(
      call("save_image", {"data:image/png;base64"}),
      json::object{{"error", "Bild konnte nicht gespeichert werden: Daten-URI ohne Komma"}}));
  // A single Base64 character carries 6 bits, too few for one byte, so it cannot be decoded.
  EXPECT_TRUE(json_equal(
      call("save_image", {"data:image/png;base64,a"}),
      json::object{{"error", "Bild konnte nicht gespeichert werden: ungültige Base64-Daten"}}));
  EXPECT_TRUE(json_equal(
      call("save_image", {}),
      json::object{
          {"error", "Bild konnte nicht gespeichert werden: data_url fehlt oder ist kein Text"}}));
  EXPECT_TRUE(call("zelvo_save_wallpaper", {"QUJ"}).is_null());  // padding missing
  EXPECT_TRUE(call("zelvo_save_video", {nullptr}).is_null());
  // An object in place of the text is reported in the same words as a missing argument; it is not
  // serialized.
  EXPECT_TRUE(json_equal(
      call("save_json", {json::object{}}),
      json::object{
          {"error", "Datei konnte nicht gespeichert werden: json_text fehlt oder ist kein Text"}}));
  // The one queued answer is still there, so none of the calls above got as far as a dialog.
  EXPECT_EQ(unused_answers(), path_of("never.png") + "\n");
  EXPECT_FALSE(fs::exists(out / "never.png"));
}

TEST_F(FileExports, CancelledDialogs) {
  // Six cancels, one for each call below.
  answer({"", "", "", "", "", ""});
  EXPECT_TRUE(json_equal(call("save_image", {PNG_URI}), json::object{{"cancelled", true}}));
  EXPECT_TRUE(json_equal(call("save_json", {"{}"}), json::object{{"cancelled", true}}));
  EXPECT_TRUE(json_equal(call("save_images_batch", {json::array{PNG_URI}}),
                         json::object{{"cancelled", true}}));
  // The three wallpaper saves answer null for a cancel, exactly as for a failure.
  EXPECT_TRUE(call("zelvo_save_wallpaper", {PNG_B64}).is_null());
  EXPECT_TRUE(call("zelvo_save_video", {PNG_B64, "x.webm"}).is_null());
  EXPECT_TRUE(call("zelvo_save_gif", {PNG_B64}).is_null());
  // Null alone cannot tell a cancel from undecodable input. The empty queue can: all six calls
  // took an answer, so the null results do come from the dialogs.
  EXPECT_EQ(unused_answers(), "");
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(FileExports, WritesAndReplacesTheChosenFile) {
  // Longer than the 16 bytes written over it, so a write that did not truncate would leave a
  // visible tail.
  common::write_file_atomic(out / "bild.png",
                            "an older, longer file that must be replaced entirely");
  // A name typed without extension gets the dialog's default extension.
  answer({path_of("bild"), path_of("wand.png"), path_of("clip.webm"), path_of("anim.gif")});
  // The image/jpeg label has no influence: the payload is written as it is, under .png, and the
  // answer carries the completed path rather than the typed "bild".
  EXPECT_TRUE(json_equal(call("save_image", {"data:image/jpeg;base64," + PNG_B64}),
                         ok(path_of("bild.png"))));
  EXPECT_EQ(common::read_file(out / "bild.png"), PNG_BYTES);

  EXPECT_TRUE(
      json_equal(call("zelvo_save_wallpaper", {PNG_B64}), json::value(path_of("wand.png"))));
  // "V0VC" decodes to "WEB" and "TQ==" to "M". The content is not checked for being a real video.
  EXPECT_TRUE(
      json_equal(call("zelvo_save_video", {"V0VCTQ=="}), json::value(path_of("clip.webm"))));
  EXPECT_TRUE(json_equal(call("zelvo_save_gif", {"R0lGODlh"}), json::value(path_of("anim.gif"))));
  EXPECT_EQ(common::read_file(out / "wand.png"), PNG_BYTES);
  EXPECT_EQ(common::read_file(out / "clip.webm"), "WEBM");
  EXPECT_EQ(common::read_file(out / "anim.gif"), "GIF89a");
}

TEST_F(FileExports, ProposedNamesAndTheirDefaults) {
  // An answer ending in "/" accepts the proposed name in that folder.
  std::string folder = out.string() + "/";
  // Seven identical answers for seven calls, so the file names in the results can only come from
  // the proposals.
  answer({folder, folder, folder, folder, folder, folder, folder});
  EXPECT_TRUE(json_equal(call("save_image", {PNG_URI}), ok(path_of("mein-valorant-zelvo.png"))));
  // An empty, a null and an absent name are tried in turn on the three wallpaper saves; each falls
  // back to the same stem with the operation's own extension.
  EXPECT_TRUE(json_equal(call("zelvo_save_gif", {PNG_B64, ""}),
                         json::value(path_of("valorant-zelvo-wallpaper.gif"))));
  EXPECT_TRUE(json_equal(call("zelvo_save_video", {PNG_B64, nullptr}),
                         json::value(path_of("valorant-zelvo-wallpaper.webm"))));
  EXPECT_TRUE(json_equal(call("zelvo_save_wallpaper", {PNG_B64}),
                         json::value(path_of("valorant-zelvo-wallpaper.png"))));
  EXPECT_TRUE(json_equal(call("zelvo_save_wallpaper", {PNG_B64, "eigenes.png"}),
                         json::value(path_of("eigenes.png"))));
  // The JSON default shares its stem with save_image, not with the wallpaper saves.
  EXPECT_TRUE(json_equal(call("save_json", {"[1]", ""}), ok(path_of("mein-valorant-zelvo.json"))));
  EXPECT_TRUE(json_equal(call("save_json", {"[2]", "export.json"}), ok(path_of("export.json"))));
  EXPECT_EQ(unused_answers(), "");
}

TEST_F(FileExports, SaveJsonWritesTheTextAndReportsWriteFailures) {
  // Line feeds and non-ASCII characters show that the text reaches the file byte for byte on a
  // system that does not translate line ends.
  const std::string text = "{\n  \"name\": \"Zelvo – Überblick\"\n}";
  // The second path lies in a folder that does not exist; the save does not create it, so opening
  // the file fails.
  answer({path_of("snap.json"), path_of("missing-folder/snap.json")});
  EXPECT_TRUE(json_equal(call("save_json", {text}), ok(path_of("snap.json"))));
  EXPECT_EQ(common::read_file(out / "snap.json"), text);

  json::value r = call("save_json", {text});
  ASSERT_TRUE(r.is_object());
  // Just "error": no "success" or "path" may be left beside it.
  EXPECT_EQ(r.as_object().size(), 1u);
  EXPECT_EQ(std::string(r.at("error").as_string()),
            "Datei konnte nicht gespeichert werden: " + path_of("missing-folder/snap.json") +
                ": No such file or directory");
}

TEST_F(FileExports, WallpaperWriteFailureIsNull) {
  answer({path_of("no/such/folder/w.png")});
  EXPECT_TRUE(call("zelvo_save_wallpaper", {PNG_B64}).is_null());
}

TEST_F(FileExports, BatchWritesNumberedPngFiles) {
  answer({out.string()});
  // A PNG, a payload with another label ("QUJD" is "ABC") and one with nothing after the comma.
  // The last is valid: it yields an empty file and still counts, hence 3.
  json::array uris = {PNG_URI, "data:image/jpeg;base64,QUJD", "data:;base64,"};
  EXPECT_TRUE(json_equal(call("save_images_batch", {uris}),
                         json::object{{"success", true}, {"count", 3}, {"folder", out.string()}}));
  EXPECT_EQ(common::read_file(out / "valorant-zelvo-1.png"), PNG_BYTES);
  EXPECT_EQ(common::read_file(out / "valorant-zelvo-2.png"), "ABC");
  EXPECT_EQ(common::read_file(out / "valorant-zelvo-3.png"), "");
}

TEST_F(FileExports, BatchWithAnEmptyListWritesNothing) {
  // The folder is asked for even when there is nothing to write, and the result names it.
  answer({out.string()});
  EXPECT_TRUE(json_equal(call("save_images_batch", {json::array{}, "leer"}),
                         json::object{{"success", true}, {"count", 0}, {"folder", out.string()}}));
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(FileExports, BatchStopsAtABadElementAndKeepsTheFilesBefore) {
  // One folder answer for each of the two batches below.
  answer({out.string(), out.string()});
  json::array uris = {PNG_URI, "kein komma", PNG_URI};
  EXPECT_TRUE(json_equal(
      call("save_images_batch", {uris, "karte"}),
      json::object{{"error", "Bilder konnten nicht gespeichert werden: Daten-URI ohne Komma"}}));
  // Element 1 was written before element 2 failed and is not rolled back; element 3 is valid but
  // never tried.
  EXPECT_TRUE(fs::exists(out / "karte-1.png"));
  EXPECT_FALSE(fs::exists(out / "karte-2.png"));
  EXPECT_FALSE(fs::exists(out / "karte-3.png"));

  json::array mixed = {PNG_URI, 42};
  EXPECT_TRUE(json_equal(
      call("save_images_batch", {mixed, "zahl"}),
      json::object{{"error", "Bilder konnten nicht gespeichert werden: Eintrag ist kein Text"}}));
  EXPECT_TRUE(fs::exists(out / "zahl-1.png"));
}

TEST_F(FileExports, BatchBaseNameIsReducedToItsFileName) {
  fs::path outside = home.root.path() / "outside";
  fs::create_directories(outside);
  struct row {
    json::value base;
    const char* file;
  };
  const row rows[] = {
      {"../outside/flucht", "flucht-1.png"},
      {json::value((outside / "absolut").string()), "absolut-1.png"},
      {"..\\..\\fenster", "fenster-1.png"},
      {"..", "valorant-zelvo-1.png"},
      {"ordner/", "valorant-zelvo-1.png"},
      {"CON", "valorant-zelvo-1.png"},
      {"C:laufwerk", "laufwerk-1.png"},
      {"", "valorant-zelvo-1.png"},
      {nullptr, "valorant-zelvo-1.png"},
  };
  for (const auto& r : rows) {
    fs::remove_all(out);
    fs::create_directories(out);
    answer({out.string()});
    json::value result = call("save_images_batch", {json::array{PNG_URI}, r.base});
    EXPECT_EQ(common::get_int(result, "count"), 1) << common::to_json_compact(r.base);
    EXPECT_TRUE(fs::exists(out / r.file)) << common::to_json_compact(r.base);
  }
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST(SafeFileName, OnlyAPlainNameIsLeft) {
  struct row {
    std::string suggestion;
    std::string name;
  };
  const std::string long_stem(200, 'w');
  const std::string umlauts = std::string(70, 'x') + "äöü" + std::string(60, 'y') + ".png";
  const row rows[] = {
      {"karte.png", "karte.png"},
      {"Zelvo – Überblick.json", "Zelvo – Überblick.json"},
      {"../escaped.sh", "escaped.sh"},
      {"/home/p/.config/autostart/zelvo.desktop", "zelvo.desktop"},
      {"..\\..\\AppData\\Roaming\\start.bat", "start.bat"},
      {"C:evil.png", "evil.png"},
      {"bild.png:versteckt", "versteckt"},
      {"a<b>c\"d|e?f*g.png", "abcdefg.png"},
      {std::string("nul\0byte.png", 12), "nulbyte.png"},
      {"tab\tline\nfeed\x7f.png", "tablinefeed.png"},
      {"c1\xc2\x85mark.png", "c1mark.png"},
      {"bad\xff\xc3(utf8.png", "bad(utf8.png"},
      {"  ..versteckt.png. . ", "versteckt.png"},
      {long_stem + ".webm", std::string(MAX_FILE_NAME_BYTES - 5, 'w') + ".webm"},
      {umlauts, std::string(70, 'x') + "äöü" + std::string(40, 'y') + ".png"},
      {"CON", "fallback.png"},
      {"con.png", "fallback.png"},
      {"Nul .txt", "fallback.png"},
      {"COM1.gif", "fallback.png"},
      {"lpt9", "fallback.png"},
      {"COM\xc2\xb9.png", "fallback.png"},
      {"console.png", "console.png"},
      {"COM10.png", "COM10.png"},
      {"", "fallback.png"},
      {"ordner/", "fallback.png"},
      {"..", "fallback.png"},
      {"\x01\x02", "fallback.png"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(_safe_file_name(r.suggestion, "fallback.png"), r.name) << r.suggestion;
  }
  // A cut never splits a character: the umlaut row's cut falls inside the y's, this one inside "ä".
  const std::string at_umlaut = std::string(MAX_FILE_NAME_BYTES - 1, 'x') + "ä";
  EXPECT_EQ(_safe_file_name(at_umlaut, "f"), std::string(MAX_FILE_NAME_BYTES - 1, 'x'));
}

// Every single save proposes only the file-name part of the page's suggestion: the dialog is not
// aimed at another folder, and an answer that accepts the proposal writes into the chosen folder.
TEST_F(FileExports, SuggestedNamesCannotLeaveTheChosenFolder) {
  fs::path outside = home.root.path() / "outside";
  fs::create_directories(outside);
  const std::string folder = out.string() + "/";
  answer({folder, folder, folder, folder, folder});
  EXPECT_TRUE(json_equal(call("zelvo_save_wallpaper", {PNG_B64, "../outside/escaped.sh"}),
                         json::value(path_of("escaped.sh"))));
  EXPECT_TRUE(json_equal(call("zelvo_save_video", {PNG_B64, (outside / "clip.webm").string()}),
                         json::value(path_of("clip.webm"))));
  EXPECT_TRUE(json_equal(call("zelvo_save_gif", {PNG_B64, "..\\..\\anim.gif"}),
                         json::value(path_of("anim.gif"))));
  EXPECT_TRUE(json_equal(call("save_json", {"{}", "../../.config/autostart/x.desktop"}),
                         ok(path_of("x.desktop"))));
  EXPECT_TRUE(json_equal(call("zelvo_save_wallpaper", {PNG_B64, "AUX.png"}),
                         json::value(path_of("valorant-zelvo-wallpaper.png"))));
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(unused_answers(), "");
}

TEST_F(FileExports, BatchArgumentThatIsNotAListFailsWithoutDialog) {
  answer({out.string()});
  EXPECT_TRUE(json_equal(
      call("save_images_batch", {PNG_URI}),
      json::object{
          {"error", "Bilder konnten nicht gespeichert werden: data_urls ist keine Liste"}}));
  EXPECT_EQ(unused_answers(), out.string() + "\n");
}

TEST_F(FileExports, RunOutOfAnswersIsADialogFailure) {
  // No line at all, unlike the empty line of a cancel, must give an error and not {"cancelled":
  // true}.
  answer({});
  EXPECT_TRUE(json_equal(
      call("save_image", {PNG_URI}),
      json::object{
          {"error", "Bild konnte nicht gespeichert werden: keine Dialog-Antwort mehr vorhanden"}}));
}

TEST(NativeDialogs, WithoutADisplayTheDialogFailsInsteadOfReadingAsCancelled) {
  test_support::isolated_home home;
  test_support::scoped_settings no_answers{[](common::settings& s) { s.dialog_answers.clear(); }};
  test_support::scoped_settings no_display{[](common::settings& s) { s.desktop_display = false; }};
  EXPECT_TRUE(json_equal(dispatch("save_json", {"{}"}),
                         json::object{{"error",
                                       "Datei konnte nicht gespeichert werden: keine grafische "
                                       "Oberfläche für den Dialog (DISPLAY nicht gesetzt)"}}));
  EXPECT_TRUE(dispatch("zelvo_save_gif", {PNG_B64}).is_null());
}

// The browser is replaced by a script that records the address it was given.
class OpenLink : public ::testing::Test {
 protected:
  test_support::temp_dir dir;
  fs::path log = dir.path() / "opened.txt";
  fs::path script = dir.path() / "browser.sh";
  std::optional<test_support::scoped_settings> browser;

  void SetUp() override {
    common::write_file_atomic(script,
                              "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
    ::chmod(script.c_str(), 0755);
    browser.emplace([this](common::settings& s) { s.browser = script; });
  }
  std::string opened() { return fs::exists(log) ? common::read_file(log) : std::string(); }
};

TEST_F(OpenLink, OpensOnlyWebAddressesAsGiven) {
  // Mixed-case schemes pass, and the blank, "&" and "$(...)" must arrive as one literal argument,
  // which a shell in between would have expanded or split.
  const char* good[] = {"HTTPS://Example.com/Pfad?a=1&b=$(rm -rf ~)", "http://localhost:8931/x",
                        "hTtP://x"};
  for (const char* url : good) {
    EXPECT_TRUE(json_equal(dispatch("open_link", {url}), json::object{{"success", true}})) << url;
  }
  // The browser program is waited for, so the log is complete as soon as dispatch() returns.
  EXPECT_EQ(opened(), std::string(good[0]) + "\n" + good[1] + "\n" + good[2] + "\n");

  // The leading blank is not trimmed away, one slash after the scheme is not enough, and null and
  // 17 count as an empty address.
  const json::value bad[] = {"file:///etc/passwd",
                             "mailto:spieler@example.com",
                             "javascript:alert(1)",
                             " https://vorne-leer.de",
                             "https:/kaputt",
                             "",
                             nullptr,
                             17};
  for (const json::value& url : bad) {
    EXPECT_TRUE(
        json_equal(dispatch("open_link", {url}), json::object{{"error", "Ungültiger Link."}}))
        << common::to_json_compact(url);
  }
  EXPECT_TRUE(json_equal(dispatch("open_link", {}), json::object{{"error", "Ungültiger Link."}}));
  // Same log as before the refused addresses: none of them reached the script.
  EXPECT_EQ(opened(), std::string(good[0]) + "\n" + good[1] + "\n" + good[2] + "\n");
}

TEST_F(OpenLink, BrowserThatCannotStartIsReported) {
  std::string missing_program = (dir.path() / "kein-browser").string();
  test_support::scoped_settings missing{[&](common::settings& s) { s.browser = missing_program; }};
  EXPECT_TRUE(json_equal(
      dispatch("open_link", {"https://example.com"}),
      json::object{{"error", "Link konnte nicht geöffnet werden: " + missing_program +
                                 " konnte nicht gestartet werden (No such file or directory)"}}));
}

}  // namespace
