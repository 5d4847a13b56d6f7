// How a run ended, as far as its files and records tell, and what the
// graph windows and the comparisons say about it.
//
// What is known of a run: whether KIRMEL is still writing it (the run
// marker of the editor's root names it, RunStillWriting); the exit status
// the run script recorded in the run directory (ReadLastRunStatus: a
// status that a later run by hand made stale does not count); from the
// input echo, the time the run was set to simulate and its output interval;
// and the time the run reached: the latest that its time-series files
// reach, by the last whole row at each file's end.  A run finished when its
// status is 0 or one of its files reaches the time it was set to simulate:
// a file of it that ends before is damaged, and named with its line by its
// reader, never called a stop.  A run that is not still written and did not
// finish stopped short: what the stop explains (a last line cut where the
// kernel stopped, the table of maxima it writes at the end not written) is
// part of the notice of the stop, not an error.  A run without a recorded
// status (a run by hand, or one whose script was killed) has only its
// message.out to point at; only a recorded status other than 0 brings the
// run's own end message (RunFailureText), with the last lines of its
// RUN.LOG.  A run without results (no wlsoco.out) is said to have none, or,
// when KIRMEL wrote its input echo and did not end with status 0, to have
// stopped while reading its input.
//
//   fe::TRunEnd end(dir, fe::MarkerPath(settings));
//   if (!end.ReadEcho(cache, context, echo)) return false;  // said why
//   context.SetRunStoppedShort(end.StoppedShort(echo));
//   ... read the files ...
//   notice = end.StoppedNotice(echo, fe::LastOutputTime(wlsoco), '.',
//                              context.StoppedFiles());
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/viewer/INPUT.h"
#include "frontend/viewer/OutputCache.h"
#include "frontend/viewer/ReaderSupport.h"
#include "frontend/viewer/WLSOCO.h"

namespace kirmel::fe {

class TRunEnd {
 public:
  TRunEnd() = default;
  // The run whose output files are in `dir`, where a run of the front end
  // also keeps its status file and console log; `markerPath` is the run
  // marker of the root the editor runs in.
  TRunEnd(std::string dir, const std::string& markerPath);

  bool StillWritten() const { return stillWritten_; }
  // The recorded exit status; nothing when none is known.
  std::optional<int> Status() const { return status_; }

  // "KIRMEL is still writing this run" and that the graphs show the output
  // times written so far.
  std::string StillWritingNotice() const;

  // The latest time (d) that the run's time-series files reach, each by the
  // last whole row at its end; nothing when none holds one.  Found once.
  std::optional<double> Reached() const;
  // Whether the run finished: its recorded status is 0; without a recorded
  // status, the latest of `reached` (what a caller read) and Reached() is
  // the last output time the kernel writes for the times `echo` gives (the
  // last whole output interval within the simulated time and one step).
  bool Finished(const TINPUT& echo, std::optional<double> reached = std::nullopt) const;
  // Not still written, and not finished by what its files reach: what a
  // read finds at a file's end is where the kernel stopped
  // (TReadContext::SetRunStoppedShort).
  bool StoppedShort(const TINPUT& echo) const;
  // For a run that stopped short: the time reached (the latest of
  // `reached`, the last output time the caller's files hold whole, and
  // Reached(); "hold no output time" when there is none) and the time set,
  // where KIRMEL said why, and that the graphs show what was written; then
  // what the stop explains of `stoppedFiles` (TReadContext::StoppedFiles):
  // the maxima of the exposure files not written, the other files cut where
  // KIRMEL stopped.  "" otherwise.
  std::string StoppedNotice(const TINPUT& echo, std::optional<double> reached,
                            char decimalSeparator,
                            const std::vector<std::string>& stoppedFiles = {}) const;

  // For a run that finished (Finished): when `name`, a time-series file of
  // it whose last output time read whole is `last`, ends before the run's
  // last output time, the file is damaged: its name and last line, where
  // it ends, and that the run finished.  "" otherwise, and for a run that did not finish.
  std::string EndsShortText(const std::string& name, std::optional<double> last,
                            const TINPUT& echo, char decimalSeparator) const;

  // Reads the run's input echo input.out through the cache into `echo`, as
  // TOutputCache::INPUT does.  A missing echo is reported under the name
  // the kernel gives it, with what is known: that KIRMEL writes it only
  // with "Echo of input" on, or the run's failure.  An echo the reader
  // refuses in a run whose kernel stopped before it wrote its first output
  // (recorded status not 0, no wlsoco.out) is reported as the kernel
  // stopping while it read the input, with where it said why, before the
  // reader's own line.  False in both cases.
  bool ReadEcho(TOutputCache& cache, TReadContext& context, TINPUT& echo) const;
  // Whether the run holds the kernel output file `name`; when it does not,
  // that is reported ("the run has no results", and where KIRMEL said why).
  bool HasResultFile(const std::string& name, TReadContext& context) const;
  // After a window could not read a file it needs: for a run that wrote no
  // results (no wlsoco.out) and is not still being written, reports on a
  // line of its own NoResultsText.  Nothing for a run with results, whose
  // missing file may be one that its output switches left out.
  void ReportNoResults(TOutputCache& cache, TReadContext& context) const;
  // What is known of a run without results: that KIRMEL is still writing it
  // and has written none yet; with a recorded status other
  // than 0 and an input echo, that KIRMEL stopped while reading its input
  // (an echo that ends before the loadings' part), or before any results,
  // while reading the loadings or in its initial calculations; else "The
  // run has no results."; then where KIRMEL said why, where that is known.
  std::string NoResultsText() const;

 private:
  // Where KIRMEL said why the run ended as it did: the run's end message
  // for a recorded status other than 0, message.out for an unknown status,
  // nothing for 0.  Lines joined with CR.
  std::string WhyText() const;
  // "KIRMEL stopped while reading the input of this run", then WhyText.
  std::string StoppedInInputText() const;
  bool Holds(const std::string& name) const;

  std::string dir_;
  bool stillWritten_ = false;
  std::optional<int> status_;
  // Reached(), once found.
  mutable bool reachedFound_ = false;
  mutable std::optional<double> reached_;
};

// Says what the reads of one action reported (`text`) with a notice about
// the run: the notice first in the error message when there is one, else
// the notice alone as information.  Nothing when both are empty.
void SayWithNotice(const std::string& notice, const std::string& text,
                   const TMessageSink& error, const TMessageSink& information);

// The time (d) of the last output time a list holds whole; nothing when it
// holds none.
std::optional<double> LastOutputTime(const TWLSOCOList& list);
template <class Record>
std::optional<double> LastOutputTime(const TRecordList<Record>& list) {
  if (list.Count() == 0) return std::nullopt;
  return list.Items().back().Time;
}

}  // namespace kirmel::fe
