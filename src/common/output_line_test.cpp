#include "common/output_line.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"

namespace {

TEST(OutputLine, WritesTheBytesAsGivenInOrderWithStdCout) {
  ::testing::internal::CaptureStdout();
  common::print_prompt("Deine Region eingeben: ");
  std::cout << "eu" << std::endl;
  common::print_line("Lade Rarität-Stufen – einmalig...");
  common::print_line("");
  std::cout << "\nFertig!\n";
  common::print_line("  Block:\n    - Ascent\n    - Bind");
  common::print_prompt("");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Deine Region eingeben: eu\n"
            "Lade Rarität-Stufen – einmalig...\n"
            "\n"
            "\nFertig!\n"
            "  Block:\n    - Ascent\n    - Bind\n");
}

TEST(OutputLine, LinesFromSeveralThreadsStayWhole) {
  // Long lines and three-line blocks, so that a write in pieces would show as a broken line.
  constexpr int THREADS = 8;
  constexpr int LINES = 200;
  const std::string filler(3000, 'x');
  ::testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < LINES; ++i) {
        const std::string id = std::to_string(t) + "/" + std::to_string(i);
        if (i % 2 == 0) {
          common::print_line("line " + id + " " + filler);
        } else {
          common::print_line("block " + id + "\n  a " + id + "\n  b " + id);
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const std::string out = ::testing::internal::GetCapturedStdout();

  ASSERT_TRUE(out.ends_with("\n"));
  const std::vector<std::string> lines = common::split(out.substr(0, out.size() - 1), '\n');
  std::vector<int> next(THREADS, 0);  // each thread's lines come in the order it wrote them
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const std::size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << "line " << k;
    const std::string kind = line.substr(0, space);
    const std::string rest = line.substr(space + 1);
    const std::string id = rest.substr(0, rest.find(' '));
    const int t = std::stoi(id.substr(0, id.find('/')));
    ASSERT_TRUE(t >= 0 && t < THREADS) << line.substr(0, 40);
    ASSERT_EQ(id, std::to_string(t) + "/" + std::to_string(next[t])) << "line " << k;
    ++next[t];
    if (kind == "line") {
      ASSERT_EQ(rest, id + " " + filler) << "line " << k;
    } else {
      ASSERT_EQ(kind, "block") << line.substr(0, 40);
      ASSERT_EQ(rest, id);
      ASSERT_LT(k + 2, lines.size());
      ASSERT_EQ(lines[k + 1], "  a " + id);
      ASSERT_EQ(lines[k + 2], "  b " + id);
      k += 2;
    }
  }
  EXPECT_EQ(next, std::vector<int>(THREADS, LINES));
}

}  // namespace
