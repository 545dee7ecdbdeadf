#include "common/paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(Paths, FollowTheSettings) {
  test_support::isolated_home env;
  EXPECT_EQ(common::data_dir(), env.home / ".valorant-zelvo");
  EXPECT_EQ(common::lockfile_path(),
            env.local_app_data / "Riot Games" / "Riot Client" / "Config" / "lockfile");
  test_support::scoped_settings unset{[](common::settings& s) { s.local_app_data.clear(); }};
  EXPECT_EQ(common::lockfile_path(), fs::path("Riot Games/Riot Client/Config/lockfile"));
  EXPECT_TRUE(fs::exists(common::resource_dir()));
  {
    // A data folder of its own leaves the home folder alone.
    test_support::scoped_settings own{
        [&](common::settings& s) { s.data_dir = env.root.path() / "daten"; }};
    EXPECT_EQ(common::data_dir(), env.root.path() / "daten");
    EXPECT_EQ(common::home_dir(), env.home);
  }
  test_support::scoped_settings empty{[](common::settings& s) { s.data_dir.clear(); }};
  EXPECT_EQ(common::data_dir(), env.home / ".valorant-zelvo");
}

TEST(Paths, AtomicWriteReplacesAndLeavesNoTemporary) {
  test_support::temp_dir dir;
  fs::path target = dir.path() / "sub" / "file.json";
  common::write_file_atomic(target, "first");
  common::write_file_atomic(target, "second");
  EXPECT_EQ(common::read_file(target), "second");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(target.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(Paths, FailedReplaceLeavesTargetAndNoTemporary) {
  // A folder in the target's place cannot be replaced by a file (this holds for root too).
  test_support::temp_dir dir;
  fs::path target = dir.path() / "file.json";
  fs::create_directories(target / "keep");
  EXPECT_ANY_THROW(common::write_file_atomic(target, "new"));
  EXPECT_TRUE(fs::is_directory(target / "keep"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(Paths, Utf8NamesSurviveTheRoundTripAndTheFileSystem) {
  // Umlauts, a dash and a character outside every Western code page (the Windows build must not
  // go through the ANSI code page, where these are lost or path::string() throws).
  const std::string name = "Jürgen – Ärger 名前.json";
  const fs::path path = common::path_from_utf8(name);
  EXPECT_EQ(common::path_to_utf8(path), name);
  // Compared with == (this GoogleTest cannot print u8string).
  EXPECT_TRUE(path.filename().u8string() == u8"Jürgen – Ärger 名前.json");

  test_support::temp_dir dir;
  common::write_file_atomic(dir.path() / path, "inhalt");
  EXPECT_EQ(common::read_file(dir.path() / path), "inhalt");
  // A failure names the file in UTF-8 rather than failing to name it.
  try {
    common::read_file(dir.path() / common::path_from_utf8("fehlt-ä.json"));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("fehlt-ä.json"), std::string::npos) << e.what();
  }
}

TEST(Paths, ReadFileReadsWholeFilesOfAnySize) {
  test_support::temp_dir dir;
  for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, size_t{3 << 20} + 7}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7919) % 251);
    const fs::path file = dir.path() / ("f" + std::to_string(size));
    std::ofstream(file, std::ios::binary) << content;
    EXPECT_EQ(common::read_file(file), content);
  }
  // A file whose size the system does not report in advance is still read to its end.
  if (fs::exists("/proc/self/status")) {
    EXPECT_NE(common::read_file("/proc/self/status").find("Name:"), std::string::npos);
  }
}

TEST(Paths, ReadFileFailsLoudly) {
  test_support::temp_dir dir;
  EXPECT_THROW(common::read_file(dir.path() / "absent"), std::runtime_error);
  EXPECT_THROW(common::read_file(dir.path()), std::runtime_error);
}

// The id of a process that has ended and been reaped.
long ended_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<long>(child);
}

TEST(Paths, ProcessStates) {
  const common::process_state self = common::process_state_of(common::current_process_id());
  EXPECT_TRUE(self.running);
  ASSERT_TRUE(self.started);
  EXPECT_LE(*self.started, std::chrono::system_clock::now());
  EXPECT_FALSE(common::process_state_of(ended_process_id()).running);
  EXPECT_FALSE(common::process_state_of(0).running);
}

// A killed writer's temporary is removed; a live writer's file, and every name that is not one
// of our temporaries, stays.
TEST(Paths, StaleTemporariesOfEndedWritersAreRemoved) {
  test_support::temp_dir dir;
  const std::string dead = std::to_string(ended_process_id());
  const std::string self = std::to_string(common::current_process_id());
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  struct row {
    std::string name;
    bool old;  // written long before this process started
    bool removed;
  };
  const std::vector<row> rows = {
      {"history.json.tmp-" + dead + "-0", false, true},
      {"abc.png.tmp-" + self + "-3", false, false},  // this process is writing it
      {"abc.png.tmp-" + self + "-4", true, true},    // the id's earlier owner wrote it
      {"skin_levels_de-DE.json.tmp-" + dead + "-12", true, true},
      {"x.tmp", false, false},
      {"x.json.tmp-" + dead, false, false},
      {"x.json.tmp-" + dead + "-", false, false},
      {"x.json.tmp-" + dead + "-1x", false, false},
      {"x.json.tmp-abc-1", false, false},
      {".tmp-" + dead + "-1", false, false},
      {"x.json", true, false},
  };
  for (const row& r : rows) {
    std::ofstream(dir.path() / r.name) << "partial";
    if (r.old) fs::last_write_time(dir.path() / r.name, long_ago);
  }
  fs::create_directories(dir.path() / ("folder.tmp-" + dead + "-9"));

  size_t expected = 0;
  for (const row& r : rows) expected += r.removed;
  EXPECT_EQ(common::remove_stale_temporaries(dir.path()), expected);
  for (const row& r : rows) EXPECT_EQ(fs::exists(dir.path() / r.name), !r.removed) << r.name;
  EXPECT_TRUE(fs::is_directory(dir.path() / ("folder.tmp-" + dead + "-9")));
  EXPECT_EQ(common::remove_stale_temporaries(dir.path() / "absent"), 0u);
}

// The first write into the data folder sweeps it and its subfolders; a folder of the player's
// own is never swept.
TEST(Paths, TheFirstWriteIntoTheDataFolderSweepsItsTemporaries) {
  test_support::isolated_home env;
  const std::string dead = std::to_string(ended_process_id());
  const fs::path data = common::data_dir();
  const fs::path images = data / "cache" / "images";
  const fs::path deeper = images / "deeper";
  const fs::path desktop = env.home / "Desktop";
  for (const fs::path& folder : {data, images, deeper, desktop}) {
    fs::create_directories(folder);
    std::ofstream(folder / ("a.png.tmp-" + dead + "-0")) << "partial";
  }
  common::write_file_atomic(desktop / "bild.png", "png");
  EXPECT_TRUE(fs::exists(desktop / ("a.png.tmp-" + dead + "-0")));
  EXPECT_TRUE(fs::exists(images / ("a.png.tmp-" + dead + "-0")));

  common::write_file_atomic(data / "history.json", "[]");
  EXPECT_FALSE(fs::exists(data / ("a.png.tmp-" + dead + "-0")));
  EXPECT_FALSE(fs::exists(images / ("a.png.tmp-" + dead + "-0")));
  EXPECT_TRUE(fs::exists(deeper / ("a.png.tmp-" + dead + "-0")));  // two levels only
  EXPECT_TRUE(fs::exists(desktop / ("a.png.tmp-" + dead + "-0")));
  EXPECT_EQ(common::read_file(data / "history.json"), "[]");
}

TEST(Paths, ADataFolderNamedWithATrailingSeparatorIsSweptToo) {
  test_support::isolated_home env;
  const fs::path data = env.home / "daten";
  test_support::scoped_settings named{
      [&](common::settings& s) { s.data_dir = data.string() + "/"; }};
  fs::create_directories(data);
  const std::string stale = "a.png.tmp-" + std::to_string(ended_process_id()) + "-0";
  std::ofstream(data / stale) << "partial";
  common::write_file_atomic(common::data_dir() / "history.json", "[]");
  EXPECT_FALSE(fs::exists(data / stale));
}

}  // namespace
