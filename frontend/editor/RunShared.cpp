/*
 * Small helpers shared by run control: the scripts' heading line, the text for an errno value,
 * line splitting and trimming, and bounded reads of the files a run leaves, built on
 * files::ReadTail and files::ReadHead.
 */
#include "frontend/editor/RunShared.h"

#include <cstring>

#include "platform/SteadyRead.h"
#include "platform/Version.h"

namespace kirmel::fe::runs {

std::string CreatedLine() { return "Created with KIRMEL-GUI v" + version::gui(); }

// 0 gives "", so callers can append the result without checking the error first.
std::string ErrnoText(int error) { return error ? std::string(": ") + std::strerror(error) : ""; }

// Splits text into lines at LF, CR LF or a lone CR.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF counts as one break, so "a\r\nb" gives "a" and "b", while "a\r\rb" gives "a", "" and
    // "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A final break adds no empty last line: "a\n" gives only "a".
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps to the length of s, so an s shorter than prefix compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

// At most the last `limit` bytes of a file, from a line start; nothing when
// it cannot be read.
std::optional<std::string> FileTail(const std::string& path, std::uintmax_t limit) {
  std::string reason;
  bool whole = true;
  std::optional<std::string> text = files::ReadTail(path, limit, whole, reason);
  if (text && !whole) {
    const std::size_t eol = text->find_first_of("\r\n");
    // The first line of a cut tail may be partial and is dropped; a tail with no line end at all
    // becomes an empty string, not nothing.
    text->erase(0, eol == std::string::npos ? text->size() : eol + 1);
  }
  return text;
}

std::string ReadSmallFile(const std::string& path, std::size_t limit, bool& ok,
                          std::string* reason) {
  std::string why;
  std::optional<std::string> text = files::ReadHead(path, limit, why);
  ok = text.has_value();
  // reason is set on success too, to whatever ReadHead left in why.
  if (reason) *reason = why;
  return text ? std::move(*text) : std::string();
}

}  // namespace kirmel::fe::runs
