// What the files of run control share: line splitting, small reads of the
// files a run leaves, and the processes the system lists (no Qt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kirmel::fe::runs {

inline const std::string kCR(1, '\r');
// The script's own prompt after the kernel; nothing after it is the kernel's.
inline constexpr std::string_view kPausePrompt = "Press <Enter> to continue . . .";
// The scripts' heading line, naming the front end's version; in the run
// batch file it comes just before its date line and the kernel.
std::string CreatedLine();

// ": " and the system's text for `error`; "" for 0.
std::string ErrnoText(int error);
// Splits text into lines at LF, CR LF or a lone CR.
std::vector<std::string_view> Lines(std::string_view text);
// Without the blanks and tabs at both ends.
std::string_view Trim(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);

// The files a run leaves are read as they are, without waiting for them to
// be left alone, and only when they are regular files (files::ReadTail,
// files::ReadHead: a named pipe in their place is refused, never waited on).
// At most the last `limit` bytes of a file, from a line start; nothing when
// it cannot be read.
std::optional<std::string> FileTail(const std::string& path, std::uintmax_t limit);
// At most the first `limit` bytes of a file; ok is false when it cannot be
// read, and `reason` (when given) then says why.
std::string ReadSmallFile(const std::string& path, std::size_t limit, bool& ok,
                          std::string* reason = nullptr);

// A process of the process group that has not ended, and its command name:
// the kernel when it is one of them.  0 when none can be found.
int LiveGroupProcess(int group, std::string& name);

// Creates the marker only when there is none; false with errno EEXIST when
// there is one.  Throws EInOutError when it cannot be written.
bool CreateMarker(const std::string& path, const std::string& text);

}  // namespace kirmel::fe::runs
