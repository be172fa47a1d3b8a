#include "utilities/heading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cout_capture.h"

namespace {

using test_support::capturedOutput;

struct TitleCase {
  const char* name;
  std::string text;
  char underline;
  std::string expected;
};

TEST(PrintTitle, WritesTextAndAnUnderlineTwoLonger) {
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
      EXPECT_EQ(capturedOutput([&] { c.heading(text); }),
                capturedOutput([&] { utilities::printTitle(text, c.underline); }));
    }
  }
}

}  // namespace
