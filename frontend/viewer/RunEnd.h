// How a run ended, as far as its files and records tell, and what the graph
// windows and the comparisons say about it: one verdict for every file a
// view reads.
//
// What is known of a run:
//  - whether KIRMEL is still writing it: a script of the front end still
//    runs for it (the run marker of the editor's root names it), a kernel
//    still runs in its folder (also one started by hand), or a file grew
//    while a view read it;
//  - the exit status the run script recorded (ReadLastRunStatus: a status
//    that a later run by hand made stale does not count);
//  - its start: the first line of message.out, which every run writes anew
//    from its start.  A file of the folder last written before that start
//    (within the same second: before this run's echo was written), or an
//    echo that does not begin with that line, is an earlier run's: it never
//    speaks for this run, and a view that would read it says so, naming it.
//    Without message.out every file counts as this run's;
//  - from this run's echo, its times: the steps at which each of its files
//    gets its output lines, worked out by the kernel's own schedule
//    (schedule::LastWrittenStep), so the last output step each file must
//    reach.
// The run finished when its recorded status is 0, or, without a status,
// when one of its files reaches its last output step or one of its exposure
// files holds the table of maxima the kernel writes at the end; a recorded
// status other than 0 means it stopped.  A file that ends short of its last
// output step is then: in a run still written, where the kernel has got to
// (the notice of a run still being written says so); in a stopped run, where
// the kernel stopped (part of the notice of the stop); in a finished run,
// damaged (named with its line).  Without the echo a file is judged against
// the latest step the run's other files reach.
//
//   fe::TRunEnd end(dir, fe::MarkerPath(settings));
//   context.SetJudge(&end);            // every file read through the cache is judged
//   end.TakeEcho(cache, context);      // the echo's times, when there is one of this run
//   ... read the files through the cache ...
//   notice = end.Verdict(context);     // damaged files reported; the notice returned
#pragma once

#include <sys/stat.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontend/viewer/INPUT.h"
#include "frontend/viewer/OutputCache.h"
#include "frontend/viewer/ReaderSupport.h"
#include "platform/OutputSchedule.h"

namespace kirmel::fe {

class TRunEnd : public TFileJudge {
 public:
  TRunEnd() = default;
  // The run whose output files are in `dir`, where a run of the front end
  // also keeps its status file and console log; `markerPath` is the run
  // marker of the root the editor runs in.
  TRunEnd(std::string dir, const std::string& markerPath);

  const std::string& Dir() const { return dir_; }
  // KIRMEL is still writing the run: a script or kernel still runs for it,
  // or a file of it grew while it was read.
  bool StillWritten() const { return stillWritten_ || grew_; }
  // The run stopped before the end it was set to: not still written, and
  // not finished.
  bool Stopped() const;

  // "KIRMEL is still writing this run" and that the graphs show the output
  // times written so far.
  std::string StillWritingNotice() const;

  // Reads the run's input echo input.out through the cache into `echo`, as
  // TOutputCache::INPUT does, and judges by its times from then on.  A
  // missing echo, or one of an earlier run, is reported under the name the
  // kernel gives it, with what is known: that KIRMEL writes it only with
  // "Echo of input" on, or the run's failure.  An echo the reader refuses
  // in a run whose kernel stopped before it wrote its first output
  // (recorded status not 0, no wlsoco.out) is reported as the kernel
  // stopping while it read the input, with where it said why, before the
  // reader's own line.  False in all these cases.
  bool ReadEcho(TOutputCache& cache, TReadContext& context, TINPUT& echo);
  // The same without a word, for a view that draws nothing of the echo: its
  // times only, when it is this run's.
  void TakeEcho(TOutputCache& cache, const TReadContext& context);
  // Whether the run holds the kernel output file `name`; when it does not,
  // that is reported ("the run has no results", and where KIRMEL said why).
  bool HasResultFile(const std::string& name, TReadContext& context) const;
  // After a view could not read a file it needs: for a run that wrote no
  // results (no wlsoco.out), reports on a line of its own NoResultsText.
  // Nothing for a run with results, whose missing file may be one that its
  // output switches left out.
  void ReportNoResults(TReadContext& context) const;
  // What is known of a run without results: that KIRMEL is still writing it
  // and has written none yet; with a recorded status other than 0 and an
  // input echo, that KIRMEL stopped while reading its input (an echo that
  // ends before the loadings' part), or before any results, while reading
  // the loadings or in its initial calculations; else "The run has no
  // results."; then where KIRMEL said why, where that is known.
  std::string NoResultsText() const;

  // TFileJudge: a file last written before the run started is refused as
  // an earlier run's; so is one whose rows go past the run's last output
  // step or hold another layout.
  bool Admit(const std::string& path, const timespec& modified, TReadContext& context) override;
  bool Judge(const std::string& path, const TFileEnd& end, bool grew,
             TReadContext& context) override;
  // The rows of a time block of the water layer's concentration file, as
  // this run's echo gives them; 0 for another file or without the echo.
  int BlockRows(const std::string& path) const override;

  // After the reads of one view (or of one later choice in it): reports
  // through `context` each file judged since the last call that is damaged
  // (it ends short in a finished run; with the reader's own message when
  // the reader found the cut), and returns the notice of the run, once:
  // that KIRMEL is still writing it, or for a run that stopped, the time
  // the view's files reach (the latest; the files that end earlier with
  // theirs) and the time it was set to simulate, where KIRMEL said why, that
  // the graphs show what was written, and what the stop explains of the
  // files (the maxima of the exposure files not written, files cut where
  // KIRMEL stopped).  "" when there is nothing to say.
  std::string Verdict(TReadContext& context);

 private:
  // How a file of the run is written (from its name, by the rule the
  // kernel's writer follows, schedule::WriterOf): by the water layer's step
  // or the sediment's, and ended at the last step or at its last output
  // time.
  struct TWriter {
    std::optional<schedule::TFile> File;  // nothing for a file no writer writes
    schedule::TWriter Rule;
    bool Known() const { return File.has_value(); }
    // An exposure file: judged by its table.
    bool Exposure() const { return File == schedule::TFile::Ec; }
  };
  static TWriter WriterOf(const std::string& path);
  // An echo's times as the kernel holds them (seconds; the interval cut to
  // whole steps; the last step); nothing for times no run could have.
  struct TTimes {
    float Wl = 0, Wb = 0, Out = 0;
    int LastStep = 0;
  };
  static std::optional<TTimes> TimesOf(const TINPUT& echo);
  // The step of the last output line the kernel writes in a file of this
  // writer, from an echo's times (this run's echo: nothing without it).
  static std::optional<int> LastStepOf(const TINPUT& echo, const TWriter& writer);
  std::optional<int> LastStepOf(const TWriter& writer) const;
  // The rows of a time block of wlsoco.out in the layout of an echo.
  static int WaterLayerNodes(const TINPUT& echo);
  // The time (d) the files print for step j of that writer.
  double DaysOf(const TWriter& writer, int step) const;

  // Whether a file last written at `modified` belongs to an earlier run.
  bool BeforeStart(const timespec& modified) const;
  // Whether an echo written at `written` that begins with this run's first
  // line is yet an earlier run's (one within the same second).
  bool EarlierEcho(const TINPUT& echo, const timespec& written) const;
  // The input files the run's names file names (none when it cannot be read).
  std::vector<std::string> InputFiles() const;
  // The latest change of an input file within the second the run started:
  // the run read them after it; nothing when none changed then.
  std::optional<timespec> InputChangedInStart() const;
  // The latest step this run's time-series files in the folder reach (the
  // rows at their ends), and whether one reaches its last output step or
  // an exposure file holds its table.  Found once.
  void LookAtFolder() const;
  enum class TState { Written, Finished, Stopped };
  TState State() const;

  std::string WhyText() const;
  std::string StoppedInInputText() const;
  bool Holds(const std::string& name) const;

  struct TJudged {
    std::string Path;
    TWriter Writer;
    TFileEnd End;
    std::string EndFault;  // the reader's message of a cut at the end
    bool Damaged = false;  // the reader named damage inside it
    bool Short = false;
  };

  std::string dir_;
  bool stillWritten_ = false;
  bool grew_ = false;
  std::optional<int> status_;
  // The run's start, from message.out's first line: its text and day and
  // time (year, month, day, hour, minute, second); nothing without it.
  std::string stamp_;
  std::optional<std::array<int, 6>> start_;
  // This run's echo, once taken, and when it was last written.
  std::optional<TINPUT> echo_;
  std::optional<timespec> echoWritten_;
  std::vector<TJudged> judged_;  // since the last Verdict
  bool noticeGiven_ = false;
  // A file judged ended short of the others, not for damage inside it.
  bool shortSeen_ = false;
  // LookAtFolder's findings.
  mutable bool looked_ = false;
  mutable std::optional<int> folderStep_;
  mutable std::optional<double> folderTime_;
  mutable bool folderReachesEnd_ = false;
  mutable bool inputLooked_ = false;
  mutable std::optional<timespec> inputChanged_;
};

// Says what the reads of one action reported (`text`) with a notice about
// the run: the notice first in the error message when there is one, else
// the notice alone as information.  Nothing when both are empty.
void SayWithNotice(const std::string& notice, const std::string& text,
                   const TMessageSink& error, const TMessageSink& information);

}  // namespace kirmel::fe
