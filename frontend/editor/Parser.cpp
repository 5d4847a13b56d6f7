/*
 * Implements the token reader declared in Parser.h. OpenInputFile resets all per-file state, then
 * opens the file through files::OpenToRead with a read stamp. ReadNextLine fills line_ with the
 * next line that is not a comment. GetToken scans line_ from column_ and pulls in further lines as
 * each one runs out. GetToken also records the last token and its line, which Where uses to place
 * conversion errors. CloseInputFile saves the stamp's verdict before closing, so ChangedWhileRead
 * still answers afterwards.
 */
#include "frontend/editor/Parser.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontend/model/KirExcpt.h"
#include "frontend/model/Numbers.h"
#include "platform/LineReader.h"
#include "platform/Paths.h"
#include "platform/Printable.h"

namespace kirmel::fe {

Parser::Parser(TMessageSink sink, char decimalSeparator)
    : sink_(std::move(sink)), decimalSeparator_(decimalSeparator) {}

Parser::~Parser() { CloseInputFile(); }

bool Parser::OpenInputFile(const std::string& fileName) {
  // Every per-file field starts over, so no line, token or line number of the previous file is
  // reported as this one's.
  CloseInputFile();
  line_.clear();
  column_ = 0;
  lineNumber_ = 0;
  token_.clear();
  tokenLine_ = 0;
  changed_ = false;
  fileName_ = fileName;
  std::string reason;
  const int fd = files::OpenToRead(paths::resolveExisting(fileName).value_or(fileName), stamp_,
                                   reason, files::TReadMode::Settled, *clock_);
  if (fd >= 0) {
    // fdopen takes over the descriptor only on success; on failure the error text is taken before
    // close, which may change errno.
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
      reason = std::strerror(errno);
      ::close(fd);
    }
  }
  fileOpen_ = file_ != nullptr;
  if (!fileOpen_ && sink_) sink_("Cannot open file \"" + fileName + "\": " + reason);
  if (fileOpen_ && opened_) opened_(fileName);
  return fileOpen_;
}

void Parser::CloseInputFile() {
  if (file_) {
    // The stamp is asked before fclose, while the descriptor is still valid.
    changed_ = stamp_.Changed(::fileno(file_));
    std::fclose(file_);
  }
  file_ = nullptr;
  fileOpen_ = false;
}

bool Parser::ChangedWhileRead() const {
  return file_ ? stamp_.Changed(::fileno(file_)) : changed_;
}

bool Parser::AtEnd() {
  if (!file_) return true;
  // Peeks one byte and pushes it back, so the next read still gets it.
  int c = std::getc(file_);
  if (c == EOF) return true;
  std::ungetc(c, file_);
  return false;
}

bool Parser::ReadNextLine() {
  bool found = false;
  std::string next;
  LineReader reader(file_, kLongestInputLine);
  while (!found && !AtEnd()) {
    if (!reader.next(next)) break;
    ++lineNumber_;
    if (reader.runsOn()) {
      // Closing first leaves fileOpen_ false, so a caller that catches the exception gets false
      // from every later GetToken.
      CloseInputFile();
      throw EIllegalValue(fileName_ + ", line " + std::to_string(lineNumber_) +
                          ": the line is longer than the " + std::to_string(kLongestInputLine) +
                          " characters a line of this file can hold");
    }
    // line_ takes every line read, comments too; found is set only for a real line. " *x" is a
    // comment, "  *x" is not.
    line_.swap(next);
    if (!line_.empty())
      found = line_[0] != '*' && !(line_.size() >= 2 && line_[0] == ' ' && line_[1] == '*');
  }
  column_ = 0;
  return found;
}

bool Parser::GetToken(std::string& token) {
  token.clear();
  // False when no file is open, or when the current line is used up and the stream is at its end.
  bool result = fileOpen_ && !(line_.empty() && AtEnd());
  bool started = false;
  while (result && !started) {
    if (line_.empty() && !ReadNextLine()) {
      // Nothing is left: forget the comment line last read, so that a later
      // call does not hand out its words as tokens.
      line_.clear();
      column_ = 0;
      result = false;
      break;
    }
    while (column_ < line_.size() && line_[column_] == ' ') ++column_;
    if (column_ < line_.size() && line_[column_] != '!') {
      started = true;
    } else {
      line_.clear();  // end of line, or the rest of it is a comment
      column_ = 0;
    }
  }
  if (!result) return false;
  // "(1.5" gives "(" now, and "1.5" from column_ on the next call; "(abc" falls through and
  // becomes one token.
  if (line_[column_] == '(') {
    token.push_back('(');
    ++column_;
    if (column_ < line_.size()) {
      char c = line_[column_];
      if (c == '.' || (c >= '0' && c <= '9')) {
        // Recorded for Where, so errors about this token can name its line.
        token_ = token;
        tokenLine_ = lineNumber_;
        return true;
      }
    }
  }
  while (column_ < line_.size() && line_[column_] != ' ') token.push_back(line_[column_++]);
  token_ = token;
  tokenLine_ = lineNumber_;
  return true;
}

bool Parser::SkipTo(std::string_view s) {
  std::string token;
  bool result;
  do {
    result = GetToken(token);
  } while (result && token != s);
  return result;
}

bool Parser::StrToIntValue(std::string_view s, int& value) const {
  if (!TryStrToInt(s, value))
    throw EIllegalValue(Where(s) + ": Illegal integer value: " + PrintableText(s));
  return true;
}

bool Parser::StrToFloatValue(std::string_view s, double& value) const {
  std::string text(s);
  if (decimalSeparator_ == ',') {
    // Only the first '.' is changed: with ',' the text "1.5" becomes "1,5".
    if (auto dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
  }
  if (!TryStrToFloat(text, decimalSeparator_, value))
    throw EIllegalValue(Where(s) + ": Illegal floating-point value: \"" + PrintableText(text) +
                        "\"");
  return true;
}

std::string Parser::Where(std::string_view token) const {
  // Matches by text alone, so any string equal to the last token gets that token's line.
  if (tokenLine_ == 0 || token != token_) return fileName_;
  return fileName_ + ", line " + std::to_string(tokenLine_);
}

std::string PrintableText(std::string_view token) { return kirmel::PrintableText(token, 80); }

Parser& ProgramParser() {
  // Built on first use; at program exit its destructor closes any file still open.
  static Parser parser;
  return parser;
}

bool OpenInputFile(const std::string& fileName) { return ProgramParser().OpenInputFile(fileName); }
void CloseInputFile() { ProgramParser().CloseInputFile(); }
bool ReadNextLine() { return ProgramParser().ReadNextLine(); }
bool NextLine() { return ProgramParser().NextLine(); }
bool GetToken(std::string& token) { return ProgramParser().GetToken(token); }
bool SkipTo(std::string_view s) { return ProgramParser().SkipTo(s); }
bool StrToIntValue(std::string_view s, int& value) { return ProgramParser().StrToIntValue(s, value); }
bool StrToFloatValue(std::string_view s, double& value) {
  return ProgramParser().StrToFloatValue(s, value);
}

}  // namespace kirmel::fe
