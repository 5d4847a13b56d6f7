// Opening a file to read it, and telling whether it changed while it was
// read.
//
// A file is judged by what was opened (its descriptor), never by a look at
// its name before: the name may lead elsewhere by the time it is opened.  The
// open never waits: a named pipe or a device of the name is opened without
// blocking and then refused, as a folder is.
//
// A read is of one version of the file when the file's size, modification
// and status-change times are the same at its end as at its start.  The
// system stamps a change with the time of its clock tick: a change within the
// tick in which the read began could leave the times as they were.  So the
// stamp taken at the start waits, for a few ticks at most, until the file's
// last change lies in an earlier tick, and a read whose file bears a change
// time from its own span counts as changed.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <string>

namespace kirmel::files {

// What messages say of a file of mode `mode` that is not a regular file
// ("is a folder, not a file").
std::string NotAFile(mode_t mode);

// How a file was when its read began.
class TReadStamp {
 public:
  // Takes the stamp of the file open at `fd`.  False (errno set) when the
  // file cannot be looked at.
  bool Take(int fd);
  // True when the file open at `fd` is no longer as stamped, or may have
  // changed since the stamp without its times showing it (or cannot be
  // looked at).
  bool Changed(int fd) const;
  const struct stat& Stat() const { return stat_; }

 private:
  struct stat stat_ {};
  timespec start_{};  // the clock's tick before the stamp
};

// Opens `path` to read it: a descriptor of a regular file (blocking reads,
// closed on exec) and its stamp; or -1, with `reason` saying why ("No such
// file or directory", "it is a folder, not a file", "Permission denied", "it
// is a symbolic link whose target cannot be used: ...").
int OpenToRead(const std::string& path, TReadStamp& stamp, std::string& reason);

}  // namespace kirmel::files
