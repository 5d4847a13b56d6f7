// The scripts' text: RUN.BAT and BATCH.BAT, and the list of runs a batch
// file holds.
#include "frontend/editor/Run.h"
#include "frontend/editor/RunShared.h"

#include <unistd.h>

#include <chrono>
#include <utility>

#include "frontend/model/Numbers.h"
#include "platform/FolderSave.h"
#include "platform/Printable.h"

namespace kirmel::fe {
namespace {

using namespace runs;

// Every file whose name ends in ".out", in any case.
constexpr const char* kOutFiles = "*.[oO][uU][tT]";
// The status is written here first and then renamed onto the status file by mv in the same
// directory, so a reader finds either no status file or one with both lines.
constexpr const char* kStatusTemp = "kirmel.status.tmp";
// Room kept on the run directory's filesystem while the kernel runs, given
// back to write the status when the kernel has filled that filesystem.
constexpr const char* kStatusRoom = "kirmel.status.room";
// The comment line of a batch file that lists one run.
constexpr std::string_view kRunListTag = "# kirmel-run";

// A command that writes one line of text to the console.
std::string Say(std::string_view text) { return "printf '%s\\n' " + ShellQuote(text); }
// Say gives a bare command for use inside a compound like `{ ...; }`; Echo ends it with a line end
// so it stands as a script line of its own.
std::string Echo(std::string_view text) { return Say(text) + "\n"; }

// A command that writes the status file's two lines, the status `value`
// (a shell word) and the run's id, to the temporary status file.
std::string WriteStatusTemp(std::string_view value) {
  // The value goes in unquoted so that it can be an expansion such as "$1" or "$kirmel_code";
  // callers pass it already quoted. The file name is relative, so it lands in whatever directory
  // the script has entered.
  return "printf '%s\\n%s\\n' " + std::string(value) + " \"$kirmel_run\" > " +
         ShellQuote(kStatusTemp);
}

// The start of both scripts: the marker, the script's process in it, the
// traps, and the run of the kernel with its console log and status.
std::string Preamble(const std::string& what, const TScriptContext& context) {
  const std::string status = ShellQuote(kStatusFile);
  const std::string temp = ShellQuote(kStatusTemp);
  const std::string room = ShellQuote(kStatusRoom);
  std::string s;
  s += "#!/bin/sh\n";
  s += "# " + what + ", written by KIRMEL-GUI; run with /bin/sh and the run's id.\n";
  // The marker path is fixed when the text is written, while the run id comes as the script's
  // first argument at start, so the same text serves any id.
  s += "kirmel_marker=" + ShellQuote(context.Marker) + "\n";
  s += "kirmel_run=\"${1-}\"\n";
  s += "kirmel_running=\n";
  s += "kirmel_status=\n";
  s += "# Whether the run marker holds this run's id.\n";
  s += "kirmel_owns() {\n";
  // An empty id or a missing marker never owns it, so a script started without an argument never
  // touches the marker; any line of the marker equal to the id counts.
  s += "  [ -n \"$kirmel_run\" ] && [ -f \"$kirmel_marker\" ] || return 1\n";
  s += "  while IFS= read -r kirmel_line; do\n";
  s += "    if [ \"$kirmel_line\" = \"$kirmel_run\" ]; then return 0; fi\n";
  s += "  done < \"$kirmel_marker\"\n";
  s += "  return 1\n";
  s += "}\n";
  s += "# Removes the run marker while it holds this run's id.\n";
  s += "kirmel_end() {\n";
  // A marker that now holds another run's id is left alone, so a script that outlives its run
  // cannot remove a later run's marker.
  s += "  if kirmel_owns; then rm -f -- \"$kirmel_marker\"; fi\n";
  s += "}\n";
  s += "# Adds a line to the run marker while it holds this run's id.\n";
  s += "kirmel_note() {\n";
  s += "  if kirmel_owns; then printf '%s\\n' \"$1\" >> \"$kirmel_marker\"; fi\n";
  s += "}\n";
  s += "kirmel_pause() {\n";
  s += "  printf '%s' '" + std::string(kPausePrompt) + " '\n";
  // When read fails at end of input, a line end is printed so that what follows does not continue
  // the prompt's line.
  s += "  read -r kirmel_answer || printf '\\n'\n";
  s += "}\n";
  s += "# Records a status with this run's id, whole or not at all.\n";
  s += "kirmel_record() {\n";
  // mv runs only when printf succeeded, so a failed write never replaces the status file with a
  // partial one.
  s += "  " + WriteStatusTemp("\"$1\"") + " && mv -f -- " + temp + " " + status + "\n";
  s += "}\n";
  s += "# A signal while the kernel runs records 128 + its number, unless the\n";
  s += "# kernel's own status is already there; the script ends.\n";
  s += "kirmel_signal() {\n";
  // The reserved room is given back first, so the status can still be written when the kernel has
  // filled the filesystem.
  s += "  rm -f -- " + room + "\n";
  s += "  if [ -n \"$kirmel_running\" ]; then\n";
  // A status the kernel already left in the temporary file is moved into place instead of the
  // signal's code, so the kernel's own exit status takes precedence.
  s += "    if [ -f " + temp + " ]; then mv -f -- " + temp + " " + status +
       "; else kirmel_record \"$1\"; fi\n";
  s += "  fi\n";
  s += "  kirmel_end\n";
  // The EXIT trap is cleared because kirmel_end has just run, so the exit does not run it again.
  s += "  trap - EXIT\n";
  s += "  exit \"$1\"\n";
  s += "}\n";
  s += "trap 'kirmel_end' EXIT\n";
  // The codes are 128 plus the signal numbers: HUP is 1, INT is 2 and TERM is 15.
  s += "trap 'kirmel_signal 129' HUP\n";
  s += "trap 'kirmel_signal 130' INT\n";
  s += "trap 'kirmel_signal 143' TERM\n";
  s += "# This script's process, its start time and its process group (the\n";
  s += "# kernel runs in that group too), for the front end.\n";
  s += "kirmel_pick() {\n";
  // After the command name, /proc/<pid>/stat gives the state as word 1, the process group as word
  // 3 and the start time as word 20. shift 19 makes $1 that twentieth word, the same field
  // ReadProcessStat takes. Fewer than 20 words leave both values empty.
  s += "  if [ \"$#\" -ge 20 ]; then kirmel_group=$3; shift 19; kirmel_start=$1; fi\n";
  s += "}\n";
  s += "kirmel_start=\n";
  s += "kirmel_group=\n";
  // `##*) ` strips everything through the last ") ", so a command name that holds parentheses is
  // skipped whole. The expansion is unquoted so that it splits into words, and read's error is
  // silenced when /proc is absent.
  s += "if { read -r kirmel_stat < \"/proc/$$/stat\"; } 2>/dev/null; then kirmel_pick "
       "${kirmel_stat##*) }; fi\n";
  // The note is added only while the marker holds this run's id; a start time or group that could
  // not be read leaves its field empty.
  s += "kirmel_note \"pid $$ $kirmel_start $kirmel_group\"\n";
  s += "# Runs the kernel on the names file $1 in the working directory.  Its\n";
  s += "# console output also goes to " + std::string(kRunLogName) +
       " (unless that already is the\n";
  s += "# console); it still reads its answers from the console.  Sets\n";
  s += "# kirmel_status to its exit status, empty when none could be recorded.\n";
  s += "kirmel_exec() {\n";
  s += "  " + ShellQuote(context.Kernel) + " \"$1\"\n";
  s += "  kirmel_code=$?\n";
  // When the first write fails, for example on a full filesystem, the reserved room is removed and
  // the write is tried once more, this time with its error shown.
  s += "  " + WriteStatusTemp("\"$kirmel_code\"") + " 2>/dev/null || {\n";
  s += "    rm -f -- " + room + "\n";
  s += "    " + WriteStatusTemp("\"$kirmel_code\"") + "\n";
  s += "  }\n";
  s += "}\n";
  s += "kirmel_kernel() {\n";
  s += "  rm -f -- " + temp + "\n";
  // Reserves room ahead of the run: printf pads the empty string to 4096 blanks. A failure here is
  // silenced, and the run goes on without the reserve.
  s += "  printf '%4096s' '' > " + room + " 2>/dev/null\n";
  // This is set before the kernel starts, so any signal from here on records a status.
  s += "  kirmel_running=1\n";
  // -ef compares device and inode: when standard output already is the log, piping through tee
  // would make the log write into itself, so the kernel runs directly.
  s += "  if [ /dev/stdout -ef " + ShellQuote(kRunLogName) + " ]; then\n";
  s += "    kirmel_exec \"$1\"\n";
  s += "  else\n";
  // The pipeline may run kirmel_exec in a subshell, where kirmel_code is lost, so the status is
  // passed back through the temporary file. tee ignores the three signals so that it keeps copying
  // the kernel's last output into the log.
  s += "    { kirmel_exec \"$1\"; } 2>&1 | { trap '' HUP INT TERM; exec tee -- " +
       ShellQuote(kRunLogName) + "; }\n";
  s += "  fi\n";
  s += "  kirmel_status=\n";
  // If any step fails (no temporary file, an empty read or a failed mv), kirmel_status stays
  // empty, and callers report that as not recorded.
  s += "  if [ -f " + temp + " ] && read -r kirmel_status < " + temp + " && mv -f -- " + temp +
       " " + status + "; then :; else kirmel_status=; fi\n";
  s += "  rm -f -- " + room + "\n";
  s += "  kirmel_running=\n";
  s += "}\n";
  return s;
}

// The words of a line as /bin/sh reads them: separated by blanks, with
// single quotes and backslashes.  Nothing, with `why`, when a quote is not
// closed or the line ends in a backslash.
std::optional<std::vector<std::string>> ShellWords(std::string_view line, std::string& why) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Only blanks and tabs separate words; double quotes and every other character are taken
    // literally, which is all that ShellQuote writes.
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    // This is set before the quote is handled, so '' alone gives one empty word; ShellQuote("")
    // reads back as "". Likewise a'b c'd gives the single word "ab cd".
    inWord = true;
    if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) {
        why = "a quote is not closed";
        return std::nullopt;
      }
      word.append(line.substr(i + 1, close - i - 1));
      // i is left on the closing quote, and the loop's ++i steps past it.
      i = close;
    } else if (c == '\\') {
      if (i + 1 == line.size()) {
        why = "the line ends in a backslash";
        return std::nullopt;
      }
      word += line[++i];
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace

// Each ' becomes '\'' (close the quote, an escaped quote, reopen): it's becomes 'it'\''s'. All
// other bytes, line ends included, stand literally inside the quotes.
std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

std::string ScriptTextProblem(const std::string& text, const std::string& what) {
  // The bytes are read unsigned, so bytes of 128 and above (such as UTF-8) pass; only bytes below
  // 32 and 127 are refused.
  for (unsigned char c : text)
    if (c < 32 || c == 127)
      return "The " + what + " \"" + ShownText(text) +
             "\" contains a control character and cannot be written into a batch file.";
  return {};
}

std::string KernelPath(const TSettings& settings) {
  // An empty ExecDir gives "./" plus the kernel name; a slash is added only when the path does not
  // already end in one.
  std::string path = settings.ExecDir.empty() ? std::string(".") : settings.ExecDir;
  if (path.back() != '/') path += '/';
  path += kKernelName;
  return path;
}

std::string MarkerPath(const TSettings& settings) { return settings.GuiDir() + "/TempKir.txt"; }

std::string BatchFilePath(const TSettings& settings) {
  const std::string& dir = settings.BatchDir;
  // A slash is added only when dir does not already end in one.
  return (!dir.empty() && dir.back() == '/' ? dir : dir + "/") + settings.BatchFileName;
}

std::string RunBatchText(const std::string& runDir, const TScriptContext& context) {
  std::string s = Preamble("Run batch file", context);
  s += Echo("Running the simulation. Please wait... ");
  s += Echo(CreatedLine());
  s += Echo("Date: " + context.DateTime);
  // When cd fails, the message is shown and the pause keeps the window open; exit 1 then runs the
  // EXIT trap, which removes the marker.
  s += "cd -- " + ShellQuote(runDir) + " || { " +
       Say("Cannot enter the run directory " + runDir + ": the run ends here.") +
       "; kirmel_pause; exit 1; }\n";
  // The .out files and status files of an earlier run are removed first, so none of them is read
  // as this run's.
  s += std::string("rm -f -- ") + kOutFiles + " " + ShellQuote(kStatusFile) + " " +
       ShellQuote(kStatusTemp) + "\n";
  s += "kirmel_kernel " + ShellQuote(runDir + "/FILES.INP") + "\n";
  s += "if [ -z \"$kirmel_status\" ]; then " +
       Say("The exit status of KIRMEL could not be recorded in " + std::string(kStatusFile) +
           ".") +
       "; fi\n";
  s += "kirmel_pause\n";
  // The marker is removed only after the pause, so while the window waits for Enter the front end
  // still finds the run's marker.
  s += "kirmel_end\n";
  s += Echo("Batch completed");
  s += Echo(std::string(61, '*'));
  s += Echo("*** CLOSE THIS WINDOW BEFORE GOING ON WITH THE KIRMEL-GUI ***");
  s += Echo(std::string(61, '*'));
  // The script exits with the kernel's status, or 1 when none was recorded.
  s += "exit \"${kirmel_status:-1}\"\n";
  return s;
}

std::string BatchFileText(const std::vector<TSimRun>& runs, const TScriptContext& context) {
  // A line end in a run's list line would end that comment and run the
  // rest as commands.
  for (const TSimRun& run : runs)
    for (const auto& [text, what] : {std::pair{&run.InputDir, "run directory"},
                                     std::pair{&run.OutputDir, "output directory"},
                                     std::pair{&run.Name, "run name"}})
      if (std::string problem = ScriptTextProblem(*text, what); !problem.empty())
        throw ERunError(problem);
  std::string s = Preamble("Batch file", context);
  s += "# Says how a run that did not end with status 0 ended.\n";
  s += "kirmel_report() {\n";
  s += "  case \"$kirmel_status\" in\n";
  s += "    0) ;;\n";
  // 126 and 127 are the shell's codes for a command that cannot be executed and one that is not
  // found.
  s += "    126|127) printf '%s\\n' \"  KIRMEL could not be started (exit status "
       "$kirmel_status)\" ;;\n";
  // -s is true only for a file that exists and is not empty, so the pointer to message.out appears
  // only when it holds text.
  s += "    *) kirmel_see=; if [ -s message.out ]; then kirmel_see=': see message.out'; fi\n";
  s += "       printf '%s\\n' \"  KIRMEL stopped with exit status "
       "${kirmel_status:-unknown}$kirmel_see\" ;;\n";
  s += "  esac\n";
  s += "}\n";
  s += Echo("Running simulation batch");
  s += Echo(CreatedLine());
  s += Echo(context.DateTime);
  for (const TSimRun& run : runs) {
    // This comment line, which the shell ignores, is what BatchFileRuns reads back; the names file
    // is not in it, so runs read back have none.
    s += std::string(kRunListTag) + " " + ShellQuote(run.InputDir) + " " +
         ShellQuote(run.OutputDir) + " " + ShellQuote(run.Name) + "\n";
    s += Echo("---");
    s += Echo("  Running: " + (run.Name.empty() ? std::string("<unnamed>") : run.Name));
    s += Echo("    Input directory=" + run.InputDir);
    s += Echo("    Name file=" + run.NamesFile);
    s += Echo("    Output directory=" + run.OutputDir);
    // A run whose input directory cannot be entered is skipped, and the batch goes on with the
    // next run.
    s += "if cd -- " + ShellQuote(run.InputDir) + "; then\n";
    // The marker gets "dir <input directory>" for the run now going on, again only while it holds
    // this run's id.
    s += "  kirmel_note " + ShellQuote("dir " + run.InputDir) + "\n";
    s += std::string("  rm -f -- ") + kOutFiles + " " + ShellQuote(kStatusFile) + " " +
         ShellQuote(kStatusTemp) + "\n";
    s += "  kirmel_kernel " + ShellQuote(run.NamesFile) + "\n";
    s += "  kirmel_report\n";
    if (run.OutputDir != run.InputDir)
      s += std::string("  mv -f -- ") + kOutFiles + " " + ShellQuote(run.OutputDir) + "\n";
    s += "  " + Echo("  Finished");
    s += "else\n";
    s += "  " + Echo("  Not run: cannot enter the input directory");
    s += "fi\n";
  }
  s += "kirmel_pause\n";
  s += "kirmel_end\n";
  s += Echo("Batch completed");
  return s;
}

std::vector<TSimRun> BatchFileRuns(std::string_view text, const std::string& path) {
  std::vector<TSimRun> runs;
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    if (!StartsWith(line, kRunListTag)) continue;
    const std::string_view rest = line.substr(kRunListTag.size());
    // Only the tag followed by a blank, or the tag alone, counts, so "# kirmel-runs" is skipped.
    // The tag alone gives no words and is refused with "0 found".
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') continue;
    const std::string where = "Cannot read the runs of the batch file " + path + ", line " +
                              IntToStr(static_cast<long long>(n + 1)) + ": ";
    std::string why;
    std::optional<std::vector<std::string>> words = ShellWords(rest, why);
    if (!words) throw ERunError(where + why + ".");
    if (words->size() != 3)
      throw ERunError(where + "3 names (input directory, output directory, run) expected, " +
                      IntToStr(static_cast<long long>(words->size())) + " found.");
    if ((*words)[0].empty()) throw ERunError(where + "the input directory is empty.");
    TSimRun run;
    run.InputDir = (*words)[0];
    // An empty output directory, written as '', falls back to the input directory.
    run.OutputDir = (*words)[1].empty() ? run.InputDir : (*words)[1];
    run.Name = (*words)[2];
    runs.push_back(std::move(run));
  }
  return runs;
}

void WriteScriptFile(const std::string& path, const std::string& text) {
  try {
    // Any other save error, and one not in place, becomes an EInOutError.
    files::ReplaceFile(path, text);
  } catch (const files::TSaveError& e) {
    // In place, only the flush of its folder unconfirmed: the script is
    // there whole and runs as written.
    if (!e.InPlace()) throw EInOutError(e.what());
  }
}

std::string NewRunId() {
  static unsigned counter = 0;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The process id and the nanoseconds since the epoch separate ids across processes and times,
  // and the counter separates two ids made in the same nanosecond in one process:
  // run-<pid>-<ns>-<n>.
  return "run-" + IntToStr(::getpid()) + "-" +
         IntToStr(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + "-" +
         IntToStr(++counter);
}

}  // namespace kirmel::fe
