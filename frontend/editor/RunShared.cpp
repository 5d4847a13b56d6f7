#include "frontend/editor/RunShared.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/Version.h"

namespace kirmel::fe::runs {

std::string CreatedLine() { return "Created with KIRMEL-GUI v" + version::gui(); }

std::string ErrnoText(int error) { return error ? std::string(": ") + std::strerror(error) : ""; }

// Splits text into lines at LF, CR LF or a lone CR.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// At most the last `limit` bytes of a file, from a line start; nothing when
// it cannot be read.
std::optional<std::string> FileTail(const std::string& path, std::uintmax_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  const std::streamoff from =
      size > static_cast<std::streamoff>(limit) ? size - static_cast<std::streamoff>(limit) : 0;
  in.seekg(from);
  std::string text(static_cast<std::size_t>(size - from), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (from > 0) {
    const std::size_t eol = text.find_first_of("\r\n");
    text.erase(0, eol == std::string::npos ? text.size() : eol + 1);
  }
  return text;
}


// At most the first `limit` bytes of a file; ok is false when it cannot be
// read.
std::string ReadSmallFile(const std::string& path, std::streamsize limit, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  std::string text;
  char buffer[4096];
  while (static_cast<std::streamsize>(text.size()) < limit) {
    const std::streamsize want =
        std::min<std::streamsize>(sizeof buffer, limit - static_cast<std::streamsize>(text.size()));
    in.read(buffer, want);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.gcount() < want) break;
  }
  ok = !in.bad();
  return text;
}


}  // namespace kirmel::fe::runs
