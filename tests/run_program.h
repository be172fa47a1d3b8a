#ifndef TESTS_RUN_PROGRAM_H_
#define TESTS_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace test_support {

// What a finished child process left behind.
struct ProgramResult {
  int exitStatus = -1;  // -1 unless the process exited normally
  std::string out;
  std::string err;
};

// Runs `program` (through the build's emulator, if it has one) with `args`,
// exactly the environment `env` ("NAME=value" entries) and `input` (at most
// 4096 bytes, else std::invalid_argument) on its standard input; waits for it
// to end.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& input);

// The environment of the running test, as "NAME=value" entries.
std::vector<std::string> currentEnvironment();

// The whole content of the file at `path`, byte for byte.
std::string readFile(const std::string& path);

}  // namespace test_support

#endif  // TESTS_RUN_PROGRAM_H_
