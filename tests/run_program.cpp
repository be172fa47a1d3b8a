#include "run_program.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace test_support {
namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A pipe whose ends close themselves.
class Pipe {
 public:
  Pipe() {
    if (::pipe(ends_.data()) != 0) {
      fail("pipe");
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe(Pipe&&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  Pipe& operator=(Pipe&&) = delete;
  ~Pipe() {
    closeReadEnd();
    closeWriteEnd();
  }

  [[nodiscard]] int readEnd() const { return ends_[0]; }
  [[nodiscard]] int writeEnd() const { return ends_[1]; }
  void closeReadEnd() { closeEnd(ends_[0]); }
  void closeWriteEnd() { closeEnd(ends_[1]); }

 private:
  static void closeEnd(int& fd) {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
  std::array<int, 2> ends_{-1, -1};
};

// The smallest capacity a pipe has on the systems the tests run on: input up
// to this size fits in the pipe before anyone reads it.
constexpr std::size_t pipeCapacity = 4096;

// Puts all of `input` into the pipe and closes its write end, before any child
// exists: no write can then meet a reader that has already gone (SIGPIPE), nor
// wait for one that never reads.
void preload(Pipe& pipe, const std::string& input) {
  if (input.size() > pipeCapacity) {
    throw std::invalid_argument("runProgram: input larger than a pipe holds");
  }
  std::size_t written = 0;
  while (written < input.size()) {
    const std::string_view rest = std::string_view(input).substr(written);
    const ssize_t n = ::write(pipe.writeEnd(), rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("write");
    }
    written += static_cast<std::size_t>(n);
  }
  pipe.closeWriteEnd();
}

// Reads `out` and `err` until both reach end of file, whichever the child
// fills first, so that a child blocked on a full pipe can never stall it.
void drain(int out, int err, std::string& outData, std::string& errData) {
  std::array<pollfd, 2> fds{{{out, POLLIN, 0}, {err, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&outData, &errData};
  std::array<char, 4096> buffer{};
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("poll");
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds.at(i).fd < 0 || fds.at(i).revents == 0) {
        continue;
      }
      const ssize_t n = ::read(fds.at(i).fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n < 0) {
        fail("read");
      }
      if (n == 0) {
        fds.at(i).fd = -1;  // poll ignores negative descriptors
        --open;
        continue;
      }
      sinks.at(i)->append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
}

// The command that runs a program built for another processor on this one
// (the build's emulator, given as C string literals), or nothing.
std::vector<std::string> emulatorCommand() {
#ifdef PROGRAM_EMULATOR
  return {PROGRAM_EMULATOR};
#else
  return {};
#endif
}

// argv-style view of `strings`, ending in a null pointer.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers(strings.size() + 1, nullptr);
  std::transform(strings.begin(), strings.end(), pointers.begin(),
                 [](std::string& s) { return s.data(); });
  return pointers;
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& input) {
  Pipe in;
  preload(in, input);
  Pipe out;
  Pipe err;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.readEnd(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.writeEnd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.writeEnd(), STDERR_FILENO);
  for (const int fd : {out.readEnd(), err.readEnd()}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }

  std::vector<std::string> argStrings = emulatorCommand();
  argStrings.push_back(program);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings = env;
  std::vector<char*> argv = pointersTo(argStrings);
  std::vector<char*> envp = pointersTo(envStrings);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argStrings.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    errno = spawned;
    fail("posix_spawn");
  }
  in.closeReadEnd();
  out.closeWriteEnd();
  err.closeWriteEnd();

  ProgramResult result;
  drain(out.readEnd(), err.readEnd(), result.out, result.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      fail("waitpid");
    }
  }
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  return result;
}

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> env;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): environ is a C array
  for (char** entry = environ; *entry != nullptr; ++entry) {
    env.emplace_back(*entry);
  }
  return env;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot open " + path);
  }
  // Read in blocks, not through istreambuf_iterator: g++ -O2 and above then
  // sees a null buffer pointer that it cannot rule out (-Wnull-dereference).
  std::string content;
  std::array<char, 4096> buffer{};
  while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0) {
    content.append(buffer.data(), static_cast<std::size_t>(file.gcount()));
  }
  if (file.bad()) {
    throw std::runtime_error("cannot read " + path);
  }
  return content;
}

}  // namespace test_support
