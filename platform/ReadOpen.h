// Opening a file to read it, and telling whether it changed while it was
// read.
//
// A file is judged by what was opened (its descriptor), never by a look at
// its name before: the name may lead elsewhere by the time it is opened.  The
// open never waits: a named pipe or a device of the name is opened without
// blocking and then refused, as a folder is.
//
// A read is of one version of the file when the file's size, modification
// and status-change times are the same at its end as at its start, and the
// file had been left alone for a while (100 ms) before the read began.  A
// program that writes the file in place and is held up between two of its
// writes leaves a file that mixes two versions and does not change while it
// is read; and the system may stamp a change with the time of its clock
// tick, so that a change within the tick in which the read began could
// leave the times as they were.  So the stamp taken at the start waits (for
// 105 ms at most) until the file's last change is that old, and a read whose
// file changed later than that before its start counts as changed.  A file
// not changed since it was written when it was made (as a save writes its
// files) waits only for the clock tick of its last change.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <string>

namespace kirmel::files {

// What messages say of a file of mode `mode` that is not a regular file
// ("is a folder, not a file").
std::string NotAFile(mode_t mode);

// How a file was when its read began.
class TReadStamp {
 public:
  // Takes the stamp of the file open at `fd`, after waiting (with `settle`)
  // until the file has been left alone for a while.  False (errno set) when
  // the file cannot be looked at.
  bool Take(int fd, bool settle = true);
  // True when the file open at `fd` is no longer as stamped, or may have
  // changed since the stamp without its times showing it (or cannot be
  // looked at).
  bool Changed(int fd) const;
  const struct stat& Stat() const { return stat_; }

 private:
  struct stat stat_ {};
  timespec start_{};  // the clock's tick before the stamp
  std::chrono::milliseconds quiet_{0};  // how long the file was to be left alone
};

// Opens `path` to read it: a descriptor of a regular file (blocking reads,
// closed on exec) and its stamp (taken with `settle`); or -1, with `reason`
// saying why ("No such file or directory", "it is a folder, not a file",
// "Permission denied", "it is a symbolic link whose target cannot be used:
// ...").
int OpenToRead(const std::string& path, TReadStamp& stamp, std::string& reason,
               bool settle = true);

}  // namespace kirmel::files
