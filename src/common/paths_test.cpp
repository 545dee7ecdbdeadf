#include "common/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(Paths, FromTheEnvironment) {
  test_support::isolated_home env;
  EXPECT_EQ(common::data_dir(), env.home / ".valorant-zelvo");
  EXPECT_EQ(common::lockfile_path(),
            env.local_app_data / "Riot Games" / "Riot Client" / "Config" / "lockfile");
  test_support::scoped_env unset("LOCALAPPDATA", std::nullopt);
  EXPECT_EQ(common::lockfile_path(), fs::path("Riot Games/Riot Client/Config/lockfile"));
  EXPECT_TRUE(fs::exists(common::resource_dir()));
  {
    // A data folder of its own leaves the home folder alone.
    test_support::scoped_env own("ZELVO_DATA_DIR", (env.root.path() / "daten").string());
    EXPECT_EQ(common::data_dir(), env.root.path() / "daten");
    EXPECT_EQ(common::home_dir(), env.home);
  }
  test_support::scoped_env empty("ZELVO_DATA_DIR", "");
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

}  // namespace
