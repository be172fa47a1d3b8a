#ifndef UTILITIES_SRC_TOKEN_COPY_H_
#define UTILITIES_SRC_TOKEN_COPY_H_

// How a token is copied into the result: one definition for the splitter and
// for the benchmark's build floor, so that the floor copies exactly as the
// splitter does.
//
// Internal to the library and its benchmark: not installed.

#include <cstddef>
#include <string>
#include <vector>

namespace utilities::detail {

// A token that fits every standard library's short-string buffer is copied
// as this many bytes, a constant size that compiles to a few moves, and then
// cut to its length with erase, which sets the length where resize may call
// into the library; the generic copy of a variable length costs more than
// the whole of such a token.
constexpr std::size_t shortToken = 15;

// Appends to `tokens` the `length` bytes from offset `begin` of the `size`
// bytes at `text`, reading no byte past the end.
inline void appendToken(std::vector<std::string>& tokens, const char* text, std::size_t size,
                        std::size_t begin, std::size_t length) {
  const char* first = text + begin;  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
  if (length <= shortToken && begin + shortToken <= size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    tokens.emplace_back(first, first + shortToken).erase(length);
  } else {
    tokens.emplace_back(first, length);
  }
}

}  // namespace utilities::detail

#endif  // UTILITIES_SRC_TOKEN_COPY_H_
