#ifndef UTILITIES_TEXT_H_
#define UTILITIES_TEXT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace utilities {

// Splits `text` into its tokens, in order: the runs of bytes between
// separators, which are space, '\t', '\v', '\f', '\r' and ','. A newline is an
// ordinary byte. NUL bytes are dropped from tokens; no token is ever empty.
std::vector<std::string> splitTokens(const std::string& text);

// The decimal digits of `value`: no sign, leading zeros or grouping.
std::string formatDecimal(std::uint32_t value);

// " (0x", the upper-case hexadecimal digits of `value` without leading
// zeros, then ")"; for example " (0xFF)".
std::string formatHexSuffix(std::uint32_t value);

}  // namespace utilities

#endif  // UTILITIES_TEXT_H_
