#include "utilities/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "grouping_punctuation.h"
#include "separator_scan.h"
#include "split_model.h"

namespace {

using namespace std::string_literals;  // "...\0..."s keeps its NULs
using test_support::GroupingPunctuation;
using test_support::modelSeparates;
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

// The scan this build of the tests checks, for the messages of its failures.
const char* const scanName = utilities::detail::scanUsesSse2 ? "SSE2 scan" : "portable scan";

// The library's one list of separators, and the masks its scan makes of a
// block, for every byte value at every place in a block, against the model.
TEST(SeparatorScan, ClassifiesEveryByteAsTheListAndTheModelSay) {
  namespace detail = utilities::detail;
  SCOPED_TRACE(scanName);
  constexpr std::uint64_t everyByte = ~std::uint64_t{0};
  for (int value = 0; value <= 0xFF; ++value) {
    const char byte = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    const bool listed = detail::separatorBytes.find(byte) != std::string_view::npos;
    ASSERT_EQ(listed, modelSeparates(byte));
    for (std::size_t at = 0; at < detail::scanBlock; ++at) {
      std::string block(detail::scanBlock, 'a');
      block[at] = byte;
      const std::uint64_t bit = std::uint64_t{1} << at;
      SCOPED_TRACE("at " + std::to_string(at));
      EXPECT_EQ(detail::tokenMask(block.data()), listed ? everyByte & ~bit : everyByte);
      EXPECT_EQ(detail::nulMask(block.data()), byte == '\0' ? bit : 0U);
      EXPECT_EQ(detail::anyNul(block.data()), byte == '\0');
    }
  }
}

// The first pass writes the record of a text only within the words that
// recordWords gives it, and leaves the word after them as it was: for every
// number of blocks up to three words of NUL bytes and one more, so for every
// count of NUL bytes in the record's last word.
TEST(SeparatorScan, FillsOnlyTheRecordsOwnWords) {
  namespace detail = utilities::detail;
  constexpr std::uint64_t guard = 0x5A5A5A5A5A5A5A5AU;
  for (std::size_t blocks = 0; blocks <= 3 * 8 + 1; ++blocks) {
    const std::string text(blocks * detail::scanBlock, 'a');
    SCOPED_TRACE("blocks " + std::to_string(blocks));
    const std::size_t words = detail::recordWords(text.size());
    std::vector<std::uint64_t> storage(words + 1, guard);
    detail::BlockRecord record = detail::recordIn(storage.data(), text.size());
    EXPECT_EQ(detail::countTokens(text.data(), text.size(), &record), blocks == 0 ? 0U : 1U);
    EXPECT_EQ(storage[words], guard);
  }
}

// Every byte value, alone and between two letters, against the model.
TEST(SplitTokens, ClassifiesEveryByte) {
  for (int value = 0; value <= 0xFF; ++value) {
    const char byte = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    const bool separates = modelSeparates(byte);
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
  SCOPED_TRACE(scanName);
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

// `length` bytes of `pattern` over and over.
std::string repeatedTo(const std::string& pattern, std::size_t length) {
  std::string text;
  text.reserve(length + pattern.size());
  while (text.size() < length) {
    text += pattern;
  }
  text.resize(length);
  return text;
}

// Where `actual` first differs from `expected`, in a line (the tokens of a
// long text are long to print), or nothing where they are the same.
std::string firstDifference(const Tokens& actual, const Tokens& expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (a == actual.end() && e == expected.end()) {
    return "";
  }
  const auto shown = [](const Tokens& tokens, Tokens::const_iterator token) -> std::string {
    if (token == tokens.end()) {
      return "no token";
    }
    constexpr std::size_t shownBytes = 16;
    return "\"" + token->substr(0, shownBytes) + (token->size() > shownBytes ? "...\"" : "\"") +
           " (" + std::to_string(token->size()) + " bytes)";
  };
  return "token " + std::to_string(a - actual.begin()) + " of " + std::to_string(actual.size()) +
         " is " + shown(actual, a) + " where the model has " + shown(expected, e) + ", of " +
         std::to_string(expected.size());
}

// Long texts, where the first pass's record changes shape: a word more of
// token masks at every block, a word more of NUL bytes at every eighth, and
// the record moves from the stack to the heap past stackRecordBlocks blocks.
// Each length on both sides of every block edge up to far past that, and a
// few far longer, in texts of one long token, of tokens that cross blocks
// with and without NULs in them, of tokens of NULs alone, and of separators.
TEST(SplitTokens, AgreesWithTheModelOnBothSidesOfEveryChangeOfTheRecord) {
  namespace detail = utilities::detail;
  SCOPED_TRACE(scanName);
  struct LongCase {
    const char* name;
    std::string pattern;
  };
  const std::vector<LongCase> cases = {
      {"one token", "a"},
      {"tokens crossing blocks", std::string(70, 'b') + " " + std::string(57, 'c') + ",\t"},
      {"NULs in tokens crossing blocks", std::string(45, 'd') + "\0"s + std::string(50, 'e') + " "},
      {"words, NULs and tokens of NULs alone", "ab,c d\t\xff\n  efghijklmnopq\0r \0\0 s\0,\v"s},
      {"only separators", " \t,\r\v\f"},
  };
  std::vector<std::size_t> lengths;
  const std::size_t lastEdge = 4 * detail::stackRecordBlocks * detail::scanBlock;
  for (std::size_t edge = detail::scanBlock; edge <= lastEdge; edge += detail::scanBlock) {
    lengths.insert(lengths.end(), {edge - 1, edge, edge + 1});
  }
  lengths.insert(lengths.end(),
                 {std::size_t{1} << 16U, (std::size_t{1} << 16U) + 1, (std::size_t{1} << 20U) + 7});
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t length : lengths) {
      const std::string text = repeatedTo(c.pattern, length);
      SCOPED_TRACE("length " + std::to_string(length));
      ASSERT_EQ(firstDifference(splitTokens(text), modelTokens(text)), "");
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

// Makes the global C++ locale one that groups digits and has its own
// punctuation, as a host program may, and restores the one before: a stream
// made by a text operation would take it up.
class GlobalLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLocale_ = std::locale::global(std::locale(
        std::locale::classic(), new GroupingPunctuation));  // NOLINT: the locale owns it
  }
  void TearDown() override { std::locale::global(savedLocale_); }

 private:
  std::locale savedLocale_;
};

TEST_F(GlobalLocaleTest, ResultsIgnoreIt) {
  EXPECT_EQ(formatDecimal(4294967295U), "4294967295");
  EXPECT_EQ(formatHexSuffix(4294967295U), " (0xFFFFFFFF)");
  EXPECT_EQ(splitTokens("1.000 2,5"), (Tokens{"1.000", "2", "5"}));
}

// The byte that the test's own C locale (built with the tests) counts as
// white space, which the separator rule does not.
constexpr char noBreakSpace = '\xa0';

// Switches the C library's character classes to a locale in which the
// no-break space is white space, and back to the classes and the LOCPATH of
// before.
class SpaceLocaleTest : public ::testing::Test {
 protected:
#ifdef SPACE_LOCALE_PATH
  void SetUp() override {
    if (const char* locPath = std::getenv("LOCPATH")) {
      savedLocPath_ = locPath;
    }
    savedClasses_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_EQ(::setenv("LOCPATH", SPACE_LOCALE_PATH, 1), 0);
    ASSERT_NE(std::setlocale(LC_CTYPE, "nbsp-space"), nullptr);
    // Without this the test could not tell a splitter that asks isspace.
    ASSERT_NE(std::isspace(static_cast<unsigned char>(noBreakSpace)), 0);
  }
  void TearDown() override {
    EXPECT_NE(std::setlocale(LC_CTYPE, savedClasses_.c_str()), nullptr);
    if (savedLocPath_) {
      ::setenv("LOCPATH", savedLocPath_->c_str(), 1);
    } else {
      ::unsetenv("LOCPATH");
    }
  }

 private:
  std::string savedClasses_;
  std::optional<std::string> savedLocPath_;
#else
  void SetUp() override { GTEST_SKIP() << "no localedef to build the test locale with"; }
#endif
};

TEST_F(SpaceLocaleTest, SplittingIgnoresTheCLocalesWhiteSpace) {
  const std::string text = std::string("1.000") + noBreakSpace + "2,5";
  EXPECT_EQ(splitTokens(text), (Tokens{std::string("1.000") + noBreakSpace + "2", "5"}));
  EXPECT_EQ(splitTokens(std::string(1, noBreakSpace)), Tokens{std::string(1, noBreakSpace)});
}

}  // namespace
