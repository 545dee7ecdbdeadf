// zelvo_analytics [path]: prints the key figures of every player of one match-details document.

#include <iostream>

#include "zelvo_analytics/cli.h"

int main(int argc, char** argv) {
  return zelvo_analytics::run_cli(argc, argv, std::cout, std::cerr);
}
