// Token reader over one text file at a time.
//
// Lines whose first character is '*', or whose first two characters are
// " *", are comments and are skipped, as are empty lines.  Tokens are
// separated by blanks (character 32 only; a tab is a token character); a "!"
// where a token would start ends the line's content, a "!" inside a token is
// part of it.  A token never spans two lines.  A "(" followed by "." or a
// digit is a token of its own.  Line ends may be CR LF, LF or a lone CR.
//
// Numbers convert strictly (no NaN, infinities, hexadecimal or group
// separators, never the process locale); a failed conversion raises
// EIllegalValue naming the file, the token's line and the token.  A line longer than
// kLongestInputLine raises EIllegalValue naming the file and the line as soon
// as it is seen, and the file is read no further.
//
// The program has one current file: ProgramParser() and the free routines
// below use the program-wide reader.  Every Parser is an independent reader,
// so tests and the kernel-input reader can own one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/SteadyRead.h"

namespace kirmel::fe {

// Receives the error messages that the front end shows in its error dialog.
using TMessageSink = std::function<void(const std::string&)>;

// The longest line read.  The kernel's data-file library keeps 1023
// characters of a line, but reads blanks after them and comment lines up to
// this length; a line that runs on further it refuses.  So every line the
// kernel reads is read here too, and a file of one endless line is refused
// after 64 KiB instead of being read whole into memory.
inline constexpr std::size_t kLongestInputLine = 65536;

class Parser {
 public:
  // `decimalSeparator` is the one the user's locale uses; with ',' a "." in a
  // number is read as the separator too.
  explicit Parser(TMessageSink sink = {}, char decimalSeparator = '.');
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  void SetMessageSink(TMessageSink sink) { sink_ = std::move(sink); }
  // Hands a message to the sink (when there is one): readers built on the
  // token reader report their own faults the way it reports its own.
  void ShowMessage(const std::string& message) const {
    if (sink_) sink_(message);
  }
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }
  char DecimalSeparator() const { return decimalSeparator_; }

  // Closes any file still open, then opens `fileName` (exact name first, then
  // each path component case-insensitively) once another program has left
  // it alone (files::TReadMode::Settled).  Only a regular file opens, and
  // the open never waits (a named pipe, a device).  On failure the sink gets
  // "Cannot open file " + the name in double quotes + ": " + why (see
  // files::OpenToRead) and the result is false.
  bool OpenInputFile(const std::string& fileName);
  // Closes the current file; afterwards no file is open.
  void CloseInputFile();
  // Whether the file last opened changed while it was read (see
  // files::TReadStamp): asked of the open file, or, once it is closed, as it
  // was when it was closed.  What was read may then mix two versions.
  bool ChangedWhileRead() const;
  // The clock and pause of the reads (files::TReadClock): the system's
  // unless a test set its own, which must outlive the reader.
  files::TReadClock& Clock() const { return *clock_; }
  void SetClock(files::TReadClock& clock) { clock_ = &clock; }
  // Called with the file's name each time a file has been opened, before
  // anything of it is read (tests change the file here).
  void SetOpenedHook(std::function<void(const std::string&)> hook) { opened_ = std::move(hook); }

  // Reads lines until one that is not empty and not a comment; the scan
  // column goes back to the line's start.  False at the end of the file (the
  // current line then stays as it was).  A line longer than
  // kLongestInputLine closes the file and raises EIllegalValue with
  // FileName + ", line " + its number + ": the line is longer than the 65536
  // characters a line of this file can hold".
  bool ReadNextLine();
  // ReadNextLine on the current file: abandons the rest of the current line.
  bool NextLine() { return ReadNextLine(); }
  // The next token, across lines.  False at the end of the file or when no
  // file is open.
  bool GetToken(std::string& token);
  // Reads tokens until one equals `s` exactly; false when the file ends first.
  bool SkipTo(std::string_view s);

  // Decimal integer (optional sign).  True, or EIllegalValue with
  // Where(s) + ": Illegal integer value: " + s (as PrintableText shows it).
  bool StrToIntValue(std::string_view s, int& value) const;
  // Floating-point number with an optional exponent.  True, or EIllegalValue
  // with Where(s) + ": Illegal floating-point value: " + s in double quotes
  // (as PrintableText shows it).
  bool StrToFloatValue(std::string_view s, double& value) const;
  // FileName, followed by ", line " + the line's number when `token` is the
  // token that GetToken gave last.
  std::string Where(std::string_view token) const;

  const std::string& FileName() const { return fileName_; }
  bool FileOpen() const { return fileOpen_; }
  const std::string& Line() const { return line_; }
  // 1-based position of the next character to scan in Line().
  int Column() const { return static_cast<int>(column_) + 1; }
  // 1-based number of the line of the token that GetToken gave last (comment
  // lines counted); 0 before the file's first token.
  long TokenLine() const { return tokenLine_; }

 private:
  bool AtEnd();

  TMessageSink sink_;
  char decimalSeparator_;
  std::FILE* file_ = nullptr;
  std::string fileName_;
  bool fileOpen_ = false;
  files::TReadStamp stamp_;
  files::TReadClock* clock_ = &files::RealClock();
  bool changed_ = false;  // the closed file changed while it was read
  std::function<void(const std::string&)> opened_;
  std::string token_;     // the token GetToken gave last
  long tokenLine_ = 0;
  std::string line_;
  std::size_t column_ = 0;  // 0-based
  long lineNumber_ = 0;     // lines read from the file, comments included
};

// A token as a message shows it (kirmel::PrintableText): bytes that do not
// print (control characters, bytes that are not part of a UTF-8 character,
// the bytes of a character that shows as nothing, such as a byte-order mark)
// as \xNN, and a token longer than 80 characters cut there and followed by
// "...".
std::string PrintableText(std::string_view token);

// The program-wide token reader and the routines that work on it.
Parser& ProgramParser();
bool OpenInputFile(const std::string& fileName);
void CloseInputFile();
bool ReadNextLine();
bool NextLine();
bool GetToken(std::string& token);
bool SkipTo(std::string_view s);
bool StrToIntValue(std::string_view s, int& value);
bool StrToFloatValue(std::string_view s, double& value);

}  // namespace kirmel::fe
