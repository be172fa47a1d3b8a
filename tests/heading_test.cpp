/*
 * Checks the exact bytes that the heading functions write to std::cout, each call captured as a
 * string through capturedOutput. printTitle is pinned against literal output first; the functions
 * with a fixed underline are then compared with printTitle itself, so their expectations rest on
 * that first test. A fixture finally upsets the formatting state of std::cout and requires the
 * same plain bytes as before.
 */
#include "utilities/heading.h"

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

#include "cout_capture.h"
#include "grouping_punctuation.h"

namespace {

using test_support::capturedOutput;
using test_support::GroupingPunctuation;

struct TitleCase {
  const char* name;
  // A std::string rather than a C string, so that a case can hold a NUL and still have its full
  // length.
  std::string text;
  char underline;
  std::string expected;
};

TEST(PrintTitle, WritesTextAndAnUnderlineTwoLonger) {
  // The underline is one space and then the text's byte count plus two: 44 bytes of title give 46
  // signs, and empty text still gives two. The NUL case passes explicit lengths, 3 and 13, because
  // construction from a bare literal would stop at the NUL.
  const std::vector<TitleCase> cases = {
      {"the demonstration's title", "Demonstrating Operations of Compound Objects", '=',
       "\n  Demonstrating Operations of Compound Objects\n " + std::string(46, '=')},
      {"empty text", "", '=', "\n  \n =="},
      {"a space as underline", "ab", ' ', "\n  ab\n     "},
      {"a high byte as underline", "ab", '\xff', "\n  ab\n \xff\xff\xff\xff"},
      {"a NUL inside the text is written and counted", std::string("a\0b", 3), '-',
       std::string("\n  a\0b\n -----", 13)},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(capturedOutput([&] { utilities::printTitle(c.text, c.underline); }), c.expected);
  }
}

TEST(PrintNewline, WritesOneNewline) { EXPECT_EQ(capturedOutput(utilities::printNewline), "\n"); }

struct EquivalenceCase {
  const char* name;
  std::function<void(const std::string&)> heading;
  char underline;
};

TEST(Headings, WriteWhatPrintTitleWritesWithTheirUnderline) {
  const std::vector<EquivalenceCase> cases = {
      {"printSubtitle", utilities::printSubtitle, '-'},
      {"subheadingWriter", utilities::subheadingWriter, '-'},
      {"headingWriter", utilities::headingWriter, '='},
  };
  const std::vector<std::string> texts = {"", "Results", std::string("x\0y", 3)};
  for (const EquivalenceCase& c : cases) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(c.name) + " of \"" + text + "\"");
      // The two captures run one after the other, never nested, so each string holds one call's
      // output alone.
      EXPECT_EQ(capturedOutput([&] { c.heading(text); }),
                capturedOutput([&] { utilities::printTitle(text, c.underline); }));
    }
  }
}

// Leaves std::cout in the state a careless host program might: a foreign
// locale, a fill, every formatting flag that could touch text, and (set per
// call, since output consumes it) a pending width.
class DirtyCoutTest : public ::testing::Test {
 protected:
  // The state is saved before anything is changed, since TearDown puts back whatever copyfmt took
  // here.
  void SetUp() override {
    saved_.copyfmt(std::cout);
    std::cout.imbue(std::locale(std::locale::classic(), new GroupingPunctuation));  // NOLINT: owned
    std::cout.fill('*');
    std::cout.setf(std::ios::left | std::ios::uppercase | std::ios::showbase | std::ios::hex |
                   std::ios::boolalpha);
  }
  // copyfmt brings back locale, fill, flags and width together, so a width that a call left
  // pending does not reach later tests.
  void TearDown() override { std::cout.copyfmt(saved_); }

 private:
  // Has no stream buffer because it only stores formatting state and is never written to.
  std::ios saved_{nullptr};
};

struct DirtyCase {
  const char* name;
  // Takes no arguments, so that printNewline fits beside the lambdas that fix their own text.
  std::function<void()> heading;
  std::string expected;
};

TEST_F(DirtyCoutTest, HeadingsWriteTheSameBytesWhateverStateCoutIsIn) {
  const std::vector<DirtyCase> cases = {
      {"printTitle", [] { utilities::printTitle("X", '='); }, "\n  X\n ==="},
      {"printSubtitle", [] { utilities::printSubtitle("X"); }, "\n  X\n ---"},
      {"printNewline", utilities::printNewline, "\n"},
      {"headingWriter", [] { utilities::headingWriter("X"); }, "\n  X\n ==="},
      {"subheadingWriter", [] { utilities::subheadingWriter("X"); }, "\n  X\n ---"},
  };
  for (const DirtyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(capturedOutput([&] {
                // A formatted insertion of "X" would now be padded with eleven '*' to fill 12
                // columns.
                std::cout.width(12);
                c.heading();
              }),
              c.expected);
  }
}

}  // namespace
