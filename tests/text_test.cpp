#include "utilities/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "grouping_punctuation.h"
#include "split_model.h"

namespace {

using namespace std::string_literals;  // "...\0..."s keeps its NULs
using test_support::GroupingPunctuation;
using test_support::modelTokens;
using utilities::formatDecimal;
using utilities::formatHexSuffix;
using utilities::splitTokens;
using Tokens = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string text;
  Tokens expected;
};

TEST(SplitTokens, FollowsTheSeparatorRule) {
  const std::vector<SplitCase> cases = {
      {"empty text", "", {}},
      {"only separators", " \t\v\f\r, ,", {}},
      {"space and comma", "one two,three", {"one", "two", "three"}},
      {"runs of separators", "a,,b", {"a", "b"}},
      {"spaced comma", "a , b", {"a", "b"}},
      {"leading and trailing separators", "  a b\t", {"a", "b"}},
      {"a newline between spaces is a token", "a \n b", {"a", "\n", "b"}},
      {"a newline inside a word", "a\nb", {"a\nb"}},
      {"CR LF alone", "\r\n", {"\n"}},
      {"a newline joins the token after it", "ab\r\ncd", {"ab", "\ncd"}},
      {"a trailing newline stays on the last token", "one two\n", {"one", "two\n"}},
      {"a NUL inside a word is dropped", std::string("wo\0rd", 5), {"word"}},
      {"a token of NULs alone vanishes", std::string("a \0\0 b", 6), {"a", "b"}},
      {"a NUL beside a separator", std::string("a\0,b", 4), {"a", "b"}},
      {"high bytes are ordinary", "caf\xc3\xa9 \xff\x80", {"caf\xc3\xa9", "\xff\x80"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitTokens(c.text), c.expected);
  }
}

// Every byte value, alone and between two letters, against the rule written
// out as the six separators it names.
TEST(SplitTokens, ClassifiesEveryByte) {
  const std::string separators = " \t\v\f\r,";
  for (int value = 0; value <= 0xFF; ++value) {
    const char byte = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    const bool separates = separators.find(byte) != std::string::npos;
    const bool dropped = byte == '\0';
    const std::string alone(1, byte);
    const std::string between = std::string("a") + byte + "b";
    const Tokens expectedAlone = separates || dropped ? Tokens{} : Tokens{alone};
    Tokens expectedBetween{between};
    if (separates) {
      expectedBetween = {"a", "b"};
    } else if (dropped) {
      expectedBetween = {"ab"};
    }
    EXPECT_EQ(splitTokens(alone), expectedAlone);
    EXPECT_EQ(splitTokens(between), expectedBetween);
  }
}

// The scan classifies the text in blocks: every byte value at every kind of
// place in a block (first, last, either side of an inner edge), and in the
// padded last block, must be what the byte-at-a-time model says.
TEST(SplitTokens, ClassifiesEveryByteWhereverItStands) {
  const std::vector<std::size_t> places = {0,  1,  15, 16,  17,  31,  32,
                                           63, 64, 65, 100, 127, 128, 150};
  for (int value = 0; value <= 0xFF; ++value) {
    for (const std::size_t at : places) {
      std::string text(151, 'a');
      text[at] = static_cast<char>(value);
      SCOPED_TRACE("byte " + std::to_string(value) + " at " + std::to_string(at));
      EXPECT_EQ(splitTokens(text), modelTokens(text));
    }
  }
}

// Every length of text over three blocks, starting at every offset into
// patterns with short and long tokens, runs of separators, a NUL, high bytes
// and tokens of 14 to 17 bytes, which straddle the short-string size; and
// with NULs at both ends of tokens, several tokens of NULs alone in a block,
// and NULs in a token that spans a whole block.
TEST(SplitTokens, AgreesWithTheModelAtEveryLengthAndOffset) {
  const std::vector<std::string> patterns = {
      "ab,c d\t\xff\n  efghijklmnopqrstu,,v\0w x\r\v\f"s,
      "x,yyyyyyyyyyyyyy zzzzzzzzzzzzzzz,wwwwwwwwwwwwwwww vvvvvvvvvvvvvvvvv",
      " ,\t",
      "q",
      "\0 a\0 \0\0,b\0\0c \0\0\0\0 d\t\0"s,
      std::string(20, 'm') + "\0"s + std::string(50, 'm') + "\0 \0"s,
  };
  for (const std::string& pattern : patterns) {
    std::string repeated;
    while (repeated.size() < 200 + pattern.size()) {
      repeated += pattern;
    }
    for (std::size_t offset = 0; offset < pattern.size(); ++offset) {
      for (std::size_t length = 0; length <= 200; ++length) {
        const std::string text = repeated.substr(offset, length);
        SCOPED_TRACE("offset " + std::to_string(offset) + ", length " + std::to_string(length));
        ASSERT_EQ(splitTokens(text), modelTokens(text));
      }
    }
  }
}

struct FormatCase {
  std::uint32_t value;
  const char* decimal;
  const char* hexSuffix;
};

TEST(FormatNumbers, RendersDecimalAndHexSuffix) {
  const std::vector<FormatCase> cases = {
      {0, "0", " (0x0)"},
      {9, "9", " (0x9)"},
      {10, "10", " (0xA)"},
      {255, "255", " (0xFF)"},
      {256, "256", " (0x100)"},
      {1234567, "1234567", " (0x12D687)"},
      {0x80000000U, "2147483648", " (0x80000000)"},
      {4294967295U, "4294967295", " (0xFFFFFFFF)"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.decimal);
    EXPECT_EQ(formatDecimal(c.value), c.decimal);
    EXPECT_EQ(formatHexSuffix(c.value), c.hexSuffix);
  }
}

// What a classic-locale stream writes, the plainest rendering there is.
std::string streamed(std::uint32_t value, std::ios_base& (*base)(std::ios_base&)) {
  std::ostringstream oss;
  oss.imbue(std::locale::classic());
  oss << std::uppercase << base << value;
  return oss.str();
}

// Every power of two and its neighbours, so every digit count of both bases.
TEST(FormatNumbers, AgreeWithAClassicStreamAtEveryDigitCount) {
  std::vector<std::uint32_t> values = {0, 4294967295U};
  for (int bit = 0; bit < 32; ++bit) {
    const std::uint32_t power = std::uint32_t{1} << bit;
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  for (const std::uint32_t value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(formatDecimal(value), streamed(value, std::dec));
    EXPECT_EQ(formatHexSuffix(value), " (0x" + streamed(value, std::hex) + ")");
  }
}

// Sets the kind of state a host program may leave behind in C++, and
// restores it.
class HostStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLocale_ = std::locale::global(std::locale(
        std::locale::classic(), new GroupingPunctuation));  // NOLINT: the locale owns it
    savedFlags_ = std::cout.flags();
    std::cout << std::hex << std::showbase << std::nouppercase << std::setfill('0');
  }
  void TearDown() override {
    std::cout.flags(savedFlags_);
    std::cout.fill(' ');
    std::locale::global(savedLocale_);
  }

 private:
  std::locale savedLocale_;
  std::ios_base::fmtflags savedFlags_{};
};

TEST_F(HostStateTest, ResultsIgnoreTheGlobalLocaleAndStreamFlags) {
  EXPECT_EQ(formatDecimal(4294967295U), "4294967295");
  EXPECT_EQ(formatHexSuffix(4294967295U), " (0xFFFFFFFF)");
  EXPECT_EQ(splitTokens("1.000 2,5"), (Tokens{"1.000", "2", "5"}));
}

// The byte that the test's own C locale (built with the tests) counts as
// white space, which the separator rule does not.
constexpr char noBreakSpace = '\xa0';

// Switches the C library's character classes to a locale in which the
// no-break space is white space, and back to "C".
class SpaceLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef SPACE_LOCALE_PATH
    ASSERT_EQ(::setenv("LOCPATH", SPACE_LOCALE_PATH, 1), 0);
    ASSERT_NE(std::setlocale(LC_CTYPE, "nbsp-space"), nullptr);
    // Without this the test could not tell a splitter that asks isspace.
    ASSERT_NE(std::isspace(static_cast<unsigned char>(noBreakSpace)), 0);
#else
    GTEST_SKIP() << "no localedef to build the test locale with";
#endif
  }
  void TearDown() override {
    EXPECT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    ::unsetenv("LOCPATH");
  }
};

TEST_F(SpaceLocaleTest, SplittingIgnoresTheCLocalesWhiteSpace) {
  const std::string text = std::string("1.000") + noBreakSpace + "2,5";
  EXPECT_EQ(splitTokens(text), (Tokens{std::string("1.000") + noBreakSpace + "2", "5"}));
  EXPECT_EQ(splitTokens(std::string(1, noBreakSpace)), Tokens{std::string(1, noBreakSpace)});
}

}  // namespace
