#include "utilities/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "separator_scan.h"

// Every operation here works on bytes with fixed rules and tables, never
// through a locale or a stream, so a host program's locale or stream flags cannot
// change a result.

// Tokens are taken from the text at offsets that the scan has checked.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic)

namespace utilities {
namespace {

// A token that fits every standard library's short-string buffer is copied
// as this many bytes, a constant size that compiles to a few moves, and then
// cut to its length; the generic copy of a variable length costs more than
// the whole of such a token.
constexpr std::size_t shortToken = 15;

// The second pass: appends to `tokens` each token of the `size` bytes at
// `text` that `record` describes, NULs dropped (a token of NULs alone is
// none). One function for each kind of text, so that the compiler keeps the
// short copy inline in each.
template <bool WithNuls>
void appendTokens(const char* text, std::size_t size, const detail::BlockRecord& record,
                  std::vector<std::string>& tokens) {
  detail::forEachRecordedToken<WithNuls>(
      text, size, record, [&](std::size_t begin, std::size_t end, bool holdsNul) {
        const std::size_t length = end - begin;
        if (WithNuls && holdsNul) {
          std::string token(text + begin, length);
          token.erase(std::remove(token.begin(), token.end(), '\0'), token.end());
          if (!token.empty()) {
            tokens.push_back(std::move(token));
          }
        } else if (length <= shortToken && begin + shortToken <= size) {
          tokens.emplace_back(text + begin, text + begin + shortToken).resize(length);
        } else {
          tokens.emplace_back(text + begin, length);
        }
      });
}

}  // namespace

std::vector<std::string> splitTokens(const std::string& text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  // The first pass counts the tokens, tells whether any can hold a NUL, and
  // keeps every block's token bits, so that the second pass need not
  // classify the text again: on the stack for a short text.
  const std::size_t words = detail::recordWords(size);
  std::array<std::uint64_t, 20> local{};
  std::vector<std::uint64_t> heap;
  if (words > local.size()) {
    heap.resize(words);
  }
  std::uint64_t* storage = heap.empty() ? local.data() : heap.data();
  const detail::BlockRecord record = detail::recordIn(storage, size);
  const detail::TokenCount count = detail::countTokens(bytes, size, &record);

  std::vector<std::string> tokens;
  if (count.tokens == 0) {
    return tokens;
  }
  // Reserved once: the result never grows, so it never holds twice its size.
  tokens.reserve(count.tokens);
  if (count.nuls) {
    appendTokens<true>(bytes, size, record, tokens);
  } else {
    appendTokens<false>(bytes, size, record, tokens);
  }
  return tokens;
}

// NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)

std::string formatDecimal(std::uint32_t value) {
  std::array<char, 10> digits{};  // 4294967295 has ten
  const std::to_chars_result end =
      std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return {digits.data(), end.ptr};
}

std::string formatHexSuffix(std::uint32_t value) {
  static constexpr std::string_view hexDigits = "0123456789ABCDEF";
  static constexpr std::string_view prefix = " (0x";
  // Filled from the right, so the digits need no reversing and the result
  // is built in one step: " (0x", up to eight digits, ")".
  std::array<char, prefix.size() + 8 + 1> text{};
  std::size_t first = text.size();
  text[--first] = ')';
  do {
    text[--first] = hexDigits[value % 16];
    value /= 16;
  } while (value != 0);
  first -= prefix.size();
  prefix.copy(&text[first], prefix.size());
  return std::string(std::string_view(text.data(), text.size()).substr(first));
}

}  // namespace utilities
