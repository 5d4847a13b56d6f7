// Fuzz target for what the front end reads back from its runs: the list of
// runs in a batch file, the run marker and the kernel's console log.  The
// first byte chooses the reader.  A refused batch-file line is the reader's
// ordinary answer (ERunError); anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/editor/Run.h"
#include "platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      try {
        for (const kirmel::fe::TSimRun& run : kirmel::fe::BatchFileRuns(text, "BATCH.BAT"))
          if (run.InputDir.empty()) __builtin_trap();
      } catch (const kirmel::fe::ERunError&) {
      }
      break;
    case 1: {
      const kirmel::fe::TRunMarker marker = kirmel::fe::ParseRunMarker(text);
      if (marker.Pid < 0) __builtin_trap();
      break;
    }
    default: {
      // A quoted line is at most a whole path and a message long (with "..."
      // where it was shortened); a report at most the twelve last lines and
      // the four that open its paragraph, except a data file's syntax-error
      // report, which is returned whole (the run's message caps it).
      const std::vector<std::string> lines = kirmel::fe::KernelLastLines(text);
      for (const std::string& line : lines) {
        if (line.empty() || line.size() > kirmel::paths::kMaxPath + 163) __builtin_trap();
        for (unsigned char c : line)
          if (c < 32 || c == 127) __builtin_trap();
      }
      if (lines.size() > 16 && text.find("Number of errors in data file ") == std::string_view::npos)
        __builtin_trap();
      break;
    }
  }
  return 0;
}
