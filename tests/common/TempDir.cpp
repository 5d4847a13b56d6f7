/*
 * Implements the helpers declared in TempDir.h: a scratch directory made by mkdtemp and removed
 * recursively on destruction, whole-file writes and reads, a guard for the working directory, the
 * golden-update switch, and a runner that drops root. Each write is sealed with files::SealFile,
 * as the program's own writers seal theirs. When run as root, RunUnprivileged forks, and the
 * child's exit status carries the result: 2 when it could not switch user, 1 when fn threw, 0 on
 * success.
 */
#include "common/TempDir.h"

#include "platform/SteadyRead.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kirmel::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kirmel-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, which is why the template is a mutable string
  // passed through data().
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(path_, ec);
}

bool RunUnprivileged(const std::filesystem::path& own, const std::function<void()>& fn,
                     std::string& why) {
  if (::geteuid() != 0) {
    fn();
    return true;
  }
  namespace fs = std::filesystem;
  if (!own.empty()) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(own))
      ::lchown(e.path().c_str(), kNobody, kNobody);
    ::lchown(own.c_str(), kNobody, kNobody);
  }
  const pid_t child = ::fork();
  if (child < 0) {
    why = "fork failed";
    return false;
  }
  if (child == 0) {
    // The order matters: after setuid the child can no longer drop its groups or change its gid.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(2);
    try {
      fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      ::_exit(1);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Only status 2 is reported as a failed switch of user; any other failure of the child fails the
  // test below but still returns true.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
    why = "cannot become an unprivileged user";
    return false;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it failed as another user";
  return true;
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
  auto p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  // A new file, written whole and sealed as the program's own writers seal
  // theirs, so that readers take it at once (see files::Seal).
  std::error_code ec;
  // symlink_status does not follow a link, so only a regular file is removed, and the write then
  // creates a new file.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec)))
    std::filesystem::remove(p, ec);
  {
    std::ofstream f(p, std::ios::binary);
    f << text;
  }
  files::SealFile(p.string());
  return p.string();
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing if the old directory has gone.
  std::filesystem::current_path(old_, ec);
}

bool UpdateGolden() {
  const char* update = std::getenv("KIRMEL_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

}  // namespace kirmel::test
