#include "utilities/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "separator_scan.h"
#include "token_copy.h"

// Every operation here works on bytes with fixed rules and tables, never
// through a locale or a stream, so a host program's locale or stream flags cannot
// change a result.

// Tokens are taken from the text at offsets that the scan has checked.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic)

namespace utilities {
namespace {

// Takes the NULs out of each token of `tokens` whose offset from `first`
// is a set bit of `holders`, and drops those that were NULs alone; a bit
// past the last token stands for the token not yet made. Returns whether
// there was such a bit.
bool dropNuls(std::vector<std::string>& tokens, std::size_t first, std::uint64_t holders) {
  std::size_t dropped = 0;
  for (; holders != 0; holders &= holders - 1) {
    const std::size_t index = first + detail::lowestBit(holders) - dropped;
    if (index >= tokens.size()) {
      return true;
    }
    std::string& token = tokens[index];
    token.erase(std::remove(token.begin(), token.end(), '\0'), token.end());
    if (token.empty()) {
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(index));
      ++dropped;
    }
  }
  return false;
}

// Which of the tokens that end in the block at offset `start` of the `size`
// bytes at `text`, at the set bits of `ends`, hold a NUL: bit j stands for the
// j-th of them, and the bit after the last for the token that runs on into
// the next block. A NUL belongs to the first token to end after it.
std::uint64_t nulHolders(const char* text, std::size_t size, std::size_t start,
                         std::uint64_t ends) {
  std::uint64_t holders = 0;
  for (std::uint64_t nuls = detail::lookAt(text, size, start, detail::nulMask); nuls != 0;
       nuls &= nuls - 1) {
    holders |=
        std::uint64_t{1} << detail::popCount(ends & detail::bitsBelow(detail::lowestBit(nuls)));
  }
  return holders;
}

}  // namespace

std::vector<std::string> splitTokens(const std::string& text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  // The first pass counts the tokens and keeps every block's token mask, and
  // whether it holds a NUL, so that the second pass need not classify the
  // text again: on the stack for a text of up to stackRecordBlocks blocks.
  // The words are left unset, since the first pass writes each before it is
  // read, and clearing them would cost a short text more than its scan.
  const std::size_t words = detail::recordWords(size);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  std::array<std::uint64_t, detail::recordWords(detail::stackRecordBlocks * detail::scanBlock)>
      local;
  // An array of unset words, which a vector cannot give.
  std::unique_ptr<std::uint64_t[]> heap;  // NOLINT(*-avoid-c-arrays)
  if (words > local.size()) {
    heap.reset(new std::uint64_t[words]);
  }
  std::uint64_t* storage = heap ? heap.get() : local.data();
  detail::BlockRecord record = detail::recordIn(storage, size);
  const std::size_t count = detail::countTokens(bytes, size, &record);

  std::vector<std::string> tokens;
  if (count == 0) {
    return tokens;
  }
  // Reserved once: the result never grows, so it never holds twice its size.
  tokens.reserve(count);
  auto append = [&](std::size_t begin, std::size_t end) {
    detail::appendToken(tokens, bytes, size, begin, end - begin);
  };
  // Every token is copied as it stands, NULs and all, so that the walk does
  // the same work for every text. Then, in the few blocks that hold a NUL,
  // the tokens that hold one are cleaned.
  detail::TokenWalk walk;
  bool openHoldsNul = false;  // whether the token not yet made holds a NUL
  for (std::size_t block = 0; block < detail::blocksOf(size); ++block) {
    const std::size_t start = block * detail::scanBlock;
    const std::uint64_t mask = record.tokenMasks[block];
    const std::uint64_t before = walk.before;
    const std::size_t first = tokens.size();
    detail::walkBlock(mask, start, walk, append);
    if (openHoldsNul || record.holdsNul(block)) {
      // The token that runs on from the last block is the first to end here.
      const std::uint64_t holders =
          (openHoldsNul ? 1U : 0U) |
          (record.holdsNul(block) ? nulHolders(bytes, size, start, detail::tokenEnds(mask, before))
                                  : 0U);
      openHoldsNul = dropNuls(tokens, first, holders);
    }
  }
  if (walk.before != 0) {
    append(walk.open, size);
    if (openHoldsNul) {
      dropNuls(tokens, tokens.size() - 1, 1U);
    }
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
  // The index counts down from the end, at most once for each byte of the
  // longest result, for which the buffer is sized.
  // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)
  std::size_t first = text.size();
  text[--first] = ')';
  do {
    text[--first] = hexDigits[value % 16];
    value /= 16;
  } while (value != 0);
  first -= prefix.size();
  prefix.copy(&text[first], prefix.size());
  // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
  return std::string(std::string_view(text.data(), text.size()).substr(first));
}

}  // namespace utilities
