// The batch file of bench/many_runs.sh: BATCH.BAT as the front end's
// "Create batchfile" writes it, for the run folders given, with the names
// file FILES.INP in each and the outputs left there.
//
//   kirmel_batchfile KERNEL MARKER BATCH_FILE RUN_DIR...
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/editor/Run.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: " << argv[0] << " KERNEL MARKER BATCH_FILE RUN_DIR...\n";
    return 2;
  }
  using namespace kirmel::fe;
  std::vector<TSimRun> runs;
  for (int n = 4; n < argc; ++n) {
    TSimRun run;
    run.InputDir = argv[n];
    run.OutputDir = argv[n];
    const std::string dir = argv[n];
    run.Name = dir.substr(dir.find_last_of('/') + 1);
    runs.push_back(run);
  }
  try {
    WriteScriptFile(argv[3], BatchFileText(runs, TScriptContext{argv[1], argv[2], "bench"}));
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
