// Reading a file steadily: one version of it, whole, or a refusal that names
// it.  Every program reads the files that a user or another program may
// replace or write through this header: the data-file library (the kernel's
// input files), the loader's token reader, the viewer's readers of the
// kernel's output files and of measured data, and the small reads of run
// control.  The rule is this one, and is written only here.
//
// Opening.  A file is opened by its name without waiting (O_NONBLOCK: a
// named pipe without a writer, or a device, never holds the open up) and is
// judged by what was opened, never by a look at the name before: only a
// regular file is read; anything else is refused with its reason ("it is a
// named pipe, not a file").  (The data-file library opens with the same
// flags and also reads a pipe or a device, once, as it comes: such a file
// has no stamp and never counts as changed.)
//
// Sealed files.  A file that our own writers wrote whole (a saved scenario or
// pesticide, the names file, the run scripts: files::TFolderSave and
// files::ReplaceFile; the example's files) is sealed (Seal): once its last
// byte is written, its modification time is set to one nanosecond before its
// birth time.  No program's write leaves a modification time before the
// file's birth (a write sets it to the clock's present), and tools that copy
// a file's times set them after its bytes; so a sealed file is complete, and
// any later write unseals it and moves its times.  A sealed file is read at
// once.  Where the file system tells no birth time, nothing is sealed.
//
// Settled files (TReadMode::Settled: the loader's and the kernel's input
// files, the drainage model's file, measured data).  A file that is not
// sealed is read once its last change (its status-change time) is kQuiet old
// by the clock: a program that writes a file in place and is held up between
// two of its writes leaves a file at rest that mixes two versions, and only
// its age tells it from a finished one, so a new file still being written is
// not read half-written either.  The stamp waits for the rest of that time
// (TReadClock::Pause), looks again, and waits again while the file keeps
// changing, kSettleLimit in all at most; a read after a wait that ran out
// counts as changed.  A change time more than one clock tick ahead of the
// clock (a file server's clock, a clock set back) is no reason to wait, since
// waiting does not make the file older: it is read at once and judged by its
// stamps alone.
//
// Files that may grow (TReadMode::MayGrow: the kernel's output files, which
// the kernel only appends to while it runs; a new run removes them and
// writes new ones).  No wait.  The read stops at the size the file had when
// its stamp was taken; a file that afterwards only grew (the same file,
// larger) was read as a whole prefix of itself: TReadState::Grew.
//
// Empty files.  A file cut short shows its new size a moment before its new
// times (the system sets them in that order), so an empty file is looked at
// once more, a tick later, before it is taken as it is.
//
// Changed while read.  When a read ends, the open file (fstat of its
// descriptor) is compared with the stamp taken at its start: another device,
// inode, size, modification or status-change time is a change (for MayGrow,
// a larger size is growth).  A file that is not sealed and whose last change
// before the read lies within one tick of the clock's reading (or up to one
// tick after it) counts as changed even when its times stayed: the times may
// not move for a second change within the same tick.
//
// Reading again (ReadSteadily).  A read that found its file changed is done
// again, after a pause of kRereadPause, kReads times in all; the messages of
// a read that a change spoilt are never shown.  Then the caller refuses the
// file, naming it: the front end with ChangedWhileRead ("Cannot read file
// "<name>": it changed while it was read"), the data-file library with its
// stop "data file <name> changed while it was read".
//
// The clock.  Ages are told by a TReadClock: the real-time clock that the
// file system stamps changes with (Now; the fine one, which no stamp of a
// local change is ahead of, whether the stamps are cut to the coarse clock's
// tick or not), the coarse clock's step, by which a stamp may lag its change
// (Tick), and the sleep (Pause).  RealClock() is the system's; tests pass
// one of their own, so that the waits and pauses are counted instead of
// slept.
//
// Small reads of run control (the run's status, its marker, the tail of the
// console log, the batch file): ReadHead and ReadTail open the same way and
// take what they read as it comes, without a stamp.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace kirmel::files {

// How long a file that is not sealed must have been left alone before it is
// read: many times the clock's tick (4 ms or 10 ms), and longer than the
// hold-ups of a writer by the scheduler (measured on a busy virtual machine:
// a program writing without a pause stood still for more than 20 ms twice
// in 5 s, for 30 ms at most).
inline constexpr std::chrono::milliseconds kQuiet{100};
// The longest wait for that, in all, before a read of a file that keeps
// changing (which then counts as changed).
inline constexpr std::chrono::milliseconds kSettleLimit{2 * kQuiet};
// Reads of a file that changes while it is read, and the pause before each
// read after the first.
inline constexpr int kReads = 4;
inline constexpr std::chrono::milliseconds kRereadPause{20};

// The clock that ages are told by, and the pause.
class TReadClock {
 public:
  virtual ~TReadClock() = default;
  // The real-time clock (CLOCK_REALTIME).
  virtual timespec Now() = 0;
  // The step of the coarse real-time clock (CLOCK_REALTIME_COARSE), which
  // file systems stamp changes with.
  virtual std::chrono::nanoseconds Tick() = 0;
  // Sleeps for d.
  virtual void Pause(std::chrono::nanoseconds d) = 0;
};

// The system's clock and sleep.
TReadClock& RealClock();

enum class TReadMode { Settled, MayGrow };

// How a file is at the end of its read, against its stamp.
enum class TReadState {
  Same,    // as stamped: the read is of one version
  Grew,    // (MayGrow) only larger: what was read is a whole prefix
  Changed  // the read may mix two versions
};

// How a file was when its read began.
class TReadStamp {
 public:
  // Takes the stamp of the file open at `fd`, after waiting as `mode` asks.
  // False (errno set) when the file cannot be looked at.
  bool Take(int fd, TReadMode mode, TReadClock& clock = RealClock());
  // The file open at `fd` against the stamp; Changed when it cannot be
  // looked at.  A pipe or a device is always Same.
  TReadState State(int fd) const;
  bool Changed(int fd) const { return State(fd) == TReadState::Changed; }
  const struct stat& Stat() const { return stat_; }
  // The file was sealed when the stamp was taken.
  bool Sealed() const { return sealed_; }

 private:
  struct stat stat_ {};
  TReadMode mode_ = TReadMode::Settled;
  bool regular_ = false;
  bool sealed_ = false;
  bool unsure_ = false;  // it may change without its times showing it
};

// What messages say of a file of mode `mode` that is not a regular file
// ("is a folder, not a file").
std::string NotAFile(mode_t mode);

// Opens `path` to read it: a descriptor of a regular file (blocking reads,
// closed on exec); or -1, with `reason` saying why ("No such file or
// directory", "it is a folder, not a file", "Permission denied", "it is a
// symbolic link whose target cannot be used: ...").
int OpenToRead(const std::string& path, std::string& reason);
// The same, and the file's stamp, taken in `mode`.
int OpenToRead(const std::string& path, TReadStamp& stamp, std::string& reason, TReadMode mode,
               TReadClock& clock = RealClock());

// Calls `read` until it returns true (it found its file as stamped), kReads
// times at most, with a pause of kRereadPause before each call after the
// first.  False when every read found its file changed: the caller refuses
// the file.
bool ReadSteadily(TReadClock& clock, const std::function<bool()>& read);

// The front end's refusal of a file that changed at every read; `name` as
// the message shows it.
std::string ChangedWhileRead(const std::string& name);

// Seals the regular file open at `fd` (written whole, see above).  False
// where the file system tells no birth time or the times cannot be set.
bool Seal(int fd);
// Seals the file at `path`; false as Seal, or when it cannot be opened.
bool SealFile(const std::string& path);

// At most the first `limit` bytes of the regular file `path`, read once;
// nothing, with `reason`, when it cannot be opened or read.
std::optional<std::string> ReadHead(const std::string& path, std::size_t limit,
                                    std::string& reason);
// At most its last `limit` bytes; `whole` tells whether they start at the
// file's start.
std::optional<std::string> ReadTail(const std::string& path, std::size_t limit, bool& whole,
                                    std::string& reason);

}  // namespace kirmel::files
