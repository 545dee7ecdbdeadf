// The programs the server starts (browser launcher, dialogs) get none of its descriptors: not
// its listeners or connections, and not a stray descriptor that someone opened without
// close-on-exec. A listener left open in a browser would keep the port taken after the program
// has ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

#include "common/paths.h"
#include "support/net_test_client.h"
#include "support/test_support.h"
#include "valorant_zelvo_app/app_server.h"
#include "valorant_zelvo_app/platform/child_process.h"

namespace {

using namespace valorant_zelvo_app;

// The descriptors above 2 that `ls` itself had, with their targets, except the folder it lists.
std::set<std::string> child_descriptors() {
  platform::child_result r = platform::run_and_capture({"ls", "-l", "/proc/self/fd/"});
  EXPECT_EQ(r.exit_code, 0);
  std::set<std::string> out;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    size_t name = line.rfind(' ', arrow - 1) + 1;
    int fd = std::stoi(line.substr(name, arrow - name));
    std::string target = line.substr(arrow + 4);
    if (fd > 2 && target.rfind("/proc/", 0) != 0) out.insert(std::to_string(fd) + " " + target);
  }
  return out;
}

TEST(ChildProcess, AChildSeesNoDescriptorOfTheServer) {
  test_support::temp_dir dir;
  common::write_file_atomic(dir.path() / "web" / "app_ui.html", "<!doctype html>");
  app_server_options o;
  o.web_root = dir.path() / "web";
  app_server server(o);
  server.start();
  // An accepted connection stays open (kept alive) while the child runs.
  net::testing::test_client http;
  auto page = http.get("http://localhost:" + std::to_string(server.port()) + "/app_ui.html");
  ASSERT_TRUE(page.ok && page.status == 200) << page.error;
  // And a descriptor of this process that is not close-on-exec.
  const int stray = ::open((dir.path() / "web" / "app_ui.html").c_str(), O_RDONLY);
  ASSERT_GE(stray, 3);
  ASSERT_EQ(::fcntl(stray, F_GETFD) & FD_CLOEXEC, 0);

  const std::set<std::string> seen = child_descriptors();
  EXPECT_TRUE(seen.empty()) << *seen.begin();
  ::close(stray);
}

}  // namespace
