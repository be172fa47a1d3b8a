#include "utilities/text.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every operation here works on bytes with fixed tables, never through a
// locale or a stream, so a host program's locale or stream flags cannot
// change a result.

namespace utilities {
namespace {

// Whitespace of the classic locale except the newline, and the comma.
constexpr std::array<bool, 256> separatorTable = [] {
  std::array<bool, 256> table{};
  for (const char byte : {' ', '\t', '\v', '\f', '\r', ','}) {
    table[static_cast<unsigned char>(byte)] = true;
  }
  return table;
}();

bool isSeparator(char byte) { return separatorTable[static_cast<unsigned char>(byte)]; }

// `token` without its NUL bytes.
std::string withoutNuls(std::string_view token) {
  std::string temp;
  temp.reserve(token.size());
  for (const char byte : token) {
    if (byte != '\0') {
      temp += byte;
    }
  }
  return temp;
}

}  // namespace

std::vector<std::string> splitTokens(const std::string& text) {
  std::vector<std::string> accum;
  const std::string_view bytes(text);
  // NULs are rare; one fast search spares the token loop from looking for them.
  const bool mayHoldNuls = bytes.find('\0') != std::string_view::npos;
  std::size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && isSeparator(bytes[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < bytes.size() && !isSeparator(bytes[i])) {
      ++i;
    }
    const std::string_view token = bytes.substr(start, i - start);
    if (mayHoldNuls && token.find('\0') != std::string_view::npos) {
      std::string temp = withoutNuls(token);
      if (!temp.empty()) {
        accum.push_back(std::move(temp));
      }
    } else if (!token.empty()) {
      accum.emplace_back(token);
    }
  }
  return accum;
}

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
