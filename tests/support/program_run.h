#pragma once
// One run of a command-line program of this build as a test's child: in a folder of the test's,
// with a text on its standard input, its output kept, and the test's settings as its environment.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/settings.h"
#include "support/test_support.h"

namespace test_support {

struct program_result {
  int exit_code = -1;  // -1: it did not start or did not end normally
  std::string out;
  std::string err;
};

// Runs `program` (a file name in the build's folder of programs) in `cwd` and waits for it.
inline program_result run_program(const std::string& program, const std::filesystem::path& cwd,
                                  const std::string& stdin_text) {
  const std::filesystem::path in = cwd / "stdin.txt";
  const std::filesystem::path out = cwd / "stdout.txt";
  const std::filesystem::path err = cwd / "stderr.txt";
  common::write_file_atomic(in, stdin_text);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string path = std::string(ZELVO_BIN_DIR) + "/" + program;
  char* argv[] = {path.data(), nullptr};
  child_envp envp(common::current_settings());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.get());
  posix_spawn_file_actions_destroy(&actions);
  program_result r;
  if (rc != 0) return r;
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.out = common::read_file(out);
  r.err = common::read_file(err);
  return r;
}

}  // namespace test_support
