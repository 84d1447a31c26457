// fourier: the console Fourier-map program.
#include <string>
#include <vector>

#include "fourier_job.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Fourier_Run::Fourier_Main(args);
}
