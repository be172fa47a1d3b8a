#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using test_support::currentEnvironment;
using test_support::ProgramResult;
using test_support::readFile;
using test_support::runProgram;

// What a failure says to whoever changed the output on purpose.
constexpr const char* kOnPurpose =
    "the program no longer prints the golden transcript; to change it on purpose, see "
    "\"Changing the golden transcript on purpose\" in CONTRIBUTING.md";

struct RunCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string input;
};

TEST(Transcript, IsTheGoldenOneWhateverTheProgramIsGiven) {
  const std::string golden = readFile(GOLDEN_TRANSCRIPT);
  // The length the program promises its users, whatever the golden file says.
  constexpr std::size_t transcriptBytes = 495;

  const std::vector<RunCase> cases = {
      {"nothing", {}, currentEnvironment(), ""},
      {"arguments", {"--help", "-v", "two words", ""}, currentEnvironment(), ""},
      {"an empty environment", {}, {}, ""},
      {"a foreign locale", {}, {"LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"}, ""},
      {"standard input", {}, currentEnvironment(), "some input\n"},
  };
  // The first run must print the golden transcript, and every other what the
  // first prints: a change of the output is shown once, and a run that
  // departs from the others on its own.
  std::string first;
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult result = runProgram(DEMO_PROGRAM, c.args, c.env, c.input);
    if (&c == &cases.front()) {
      first = result.out;
      EXPECT_EQ(result.out.size(), transcriptBytes) << kOnPurpose;
      EXPECT_EQ(result.out, golden) << kOnPurpose;
    } else {
      EXPECT_EQ(result.out, first) << "the output depends on what the program is given";
    }
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus, 0);
  }
}

// The probes are the demonstration linked with one more global, whose
// destructor writes a marker, once before and once after the driver.
TEST(Transcript, ClosingNewlinesComeLastWhateverTheLinkOrder) {
  const std::string golden = readFile(GOLDEN_TRANSCRIPT);
  const std::string closing = "\n\n";
  ASSERT_EQ(golden.substr(golden.size() - closing.size()), closing);
  const std::string expected =
      golden.substr(0, golden.size() - closing.size()) + "\n  [another global destroyed]" + closing;

  for (const char* probe : {PROBE_LINKED_FIRST, PROBE_LINKED_LAST}) {
    SCOPED_TRACE(probe);
    const ProgramResult result = runProgram(probe, {}, currentEnvironment(), "");
    EXPECT_EQ(result.out, expected) << kOnPurpose;
    EXPECT_EQ(result.exitStatus, 0);
  }
}

}  // namespace
