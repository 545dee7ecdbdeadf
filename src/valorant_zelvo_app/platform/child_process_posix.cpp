#include "valorant_zelvo_app/platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace valorant_zelvo_app::platform {

namespace {

// The pointers borrow from `argv`, which must outlive the result and stay unchanged.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Takes the error number as a parameter because posix_spawnp returns it, whereas pipe2 sets errno.
std::runtime_error start_failure(const std::string& program, int err) {
  return std::runtime_error(program + " konnte nicht gestartet werden (" + std::strerror(err) +
                            ")");
}

// Repeats a wait interrupted by a signal; -1 stands for a child ended by a signal and for a failed
// wait alike.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// File actions that put /dev/null on the given standard descriptors, and close every other
// descriptor in the child: whatever of ours is not close-on-exec (a socket or file opened by a
// library, or one opened by another thread between its creation and its close-on-exec flag)
// must not live on in a browser or a dialog that outlasts the program, where a listening
// socket would keep the program's port taken.
class spawn_actions {
 public:
  spawn_actions() { ::posix_spawn_file_actions_init(&actions_); }
  ~spawn_actions() { ::posix_spawn_file_actions_destroy(&actions_); }
  spawn_actions(const spawn_actions&) = delete;
  spawn_actions& operator=(const spawn_actions&) = delete;

  void null_on(int fd, int flags) {
    ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0);
  }
  void dup_onto(int from, int to) { ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
  // The actions, with the closing of the descriptors from 3 on as the last one: the actions run
  // in the order added, and a dup_onto() source must still be open when it runs.
  posix_spawn_file_actions_t* get() {
    if (!closing_added_) ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    closing_added_ = true;
    return &actions_;
  }

 private:
  posix_spawn_file_actions_t actions_;
  bool closing_added_ = false;
};

}  // namespace

child_result run_and_capture(const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::invalid_argument("run_and_capture: no program");
  int fds[2];
  // Close-on-exec, so that a program started by another thread meanwhile does not inherit the
  // pipe and keep it open.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw start_failure(argv[0], errno);
  spawn_actions actions;
  actions.null_on(0, O_RDONLY);
  // The copy made on descriptor 1 does not inherit close-on-exec, so it survives into the program
  // while the original pipe ends close.
  actions.dup_onto(fds[1], 1);
  actions.null_on(2, O_WRONLY);
  auto args = c_argv(argv);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, argv[0].c_str(), actions.get(), nullptr, args.data(), environ);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    throw start_failure(argv[0], rc);
  }
  child_result result;
  char buf[4096];
  // End of file arrives only once every write end is closed, hence the parent's close right after
  // the spawn. Reading comes before waiting, since a child blocked on a full pipe would never
  // exit.
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) {
      result.out.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  result.exit_code = wait_for(pid);
  return result;
}

void start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::invalid_argument("start_detached: no program");
  spawn_actions actions;
  // Only input is redirected; output and errors still go where this program's go.
  actions.null_on(0, O_RDONLY);
  auto args = c_argv(argv);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, argv[0].c_str(), actions.get(), nullptr, args.data(), environ);
  if (rc != 0) throw start_failure(argv[0], rc);
  // The thread copies `pid`, as it outlives this function.
  std::thread([pid] { wait_for(pid); }).detach();
}

}  // namespace valorant_zelvo_app::platform
