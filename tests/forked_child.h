#pragma once
// Faults of the disk that only a mount name space can make (tests run as root: a mode does not
// stop root) are made in a forked child process, so that this process's mounts stay as they are.
// A forked child has only the thread that forked: what it checks must not rely on other threads of
// this process (a store's writer among them), and it makes objects of its own for those. A crash
// is a child killed with SIGKILL at a moment the test holds (KillWhen).
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/wait_until.h"

namespace forked_child {

// What a child says where the machine gives it no mount name space of its own: the test skips.
inline constexpr char kNoNameSpace[] = "no mount name space: ";

// Runs `check` in a forked child in a mount name space of its own; what it found wrong, empty
// when all held. " (the child did not end well)" is added when it did not exit with 0.
inline std::string Run(const std::function<std::string()>& check) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string wrong;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      wrong = std::string(kNoNameSpace) + std::strerror(errno);
    } else {
      try {
        wrong = check();
      } catch (const std::exception& failure) {
        wrong += std::string("the child threw: ") + failure.what();  // it must not go on as a second test run
      }
    }
    if (!wrong.empty() && ::write(pipeFds[1], wrong.data(), wrong.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string wrong;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    wrong.append(buffer, size_t(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) wrong += " (the child did not end well)";
  return wrong;
}

// Runs `body` in a forked child (in this process's mount name space) and kills the child with
// SIGKILL once `killNow` holds: the test makes that moment come while the child waits (the
// simulator holds an answer it asked for). What went wrong; empty when the child was killed there.
inline std::string KillWhen(const std::function<void()>& body, const std::function<bool()>& killNow) {
  const pid_t child = ::fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    try {
      body();
    } catch (...) {
    }
    ::_exit(0);
  }
  bool ended = false;
  const bool reached = test_wait::WaitUntil([&] {
    if (killNow()) return true;
    ended = ::waitpid(child, nullptr, WNOHANG) == child;
    return ended;
  });
  if (ended) return "the child ended before the moment to kill it";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!reached) return "the moment to kill the child never came";
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return "the child was not killed";
  return {};
}

// In the child: a small file system over `folder`, holding the files the folder had (copied
// aside to `saved` first, when given). What went wrong; empty when it is there.
inline std::string MountSmallFileSystem(const std::string& folder, const std::string& saved = {}) {
  if (!saved.empty()) std::filesystem::copy(folder, saved);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
    return std::string("no tmpfs: ") + std::strerror(errno);
  if (!saved.empty()) std::filesystem::copy(saved, folder);
  return {};
}

// Fills the folder's file system up with a file "filler".
inline void FillUp(const std::string& folder) {
  std::ofstream filler(folder + "/filler", std::ios::binary);
  const std::string block(4096, 'x');
  while (filler.write(block.data(), block.size()) && filler.flush()) {
  }
}

// In the child: the small file system above, then filled up. What went wrong; empty when it is
// full.
inline std::string FillWithSmallFileSystem(const std::string& folder, const std::string& saved = {}) {
  if (std::string wrong = MountSmallFileSystem(folder, saved); !wrong.empty()) return wrong;
  FillUp(folder);
  return {};
}

}  // namespace forked_child
