#ifndef UTILITIES_SRC_SEPARATOR_SCAN_H_
#define UTILITIES_SRC_SEPARATOR_SCAN_H_

// Finding tokens a block at a time. Asking of every byte whether it separates
// costs a branch per byte, and the branch goes wrong at nearly every edge of
// a token. Instead, each block of 64 bytes is classified at once into a
// 64-bit mask with one bit per byte, set where the byte belongs to a token
// (a NUL does: it never separates). A token begins where a set bit follows a
// clear one and ends where a clear bit follows a set one, so one shift and
// two ands give a mask of starts and a mask of ends; walking them from the
// lowest bit (count the trailing zeros, then clear that bit) costs work per
// token, not per byte, and counting the tokens is a population count of the
// starts. The first pass, which counts the tokens so that the result can be
// reserved once, keeps each block's mask (one bit per byte of text) for the
// second, which builds the tokens, and notes which blocks hold a NUL, a test
// far cheaper than a mask of the NULs: only in those blocks are the NULs
// found and traced to their tokens. On x86-64 the masks come from SSE2
// compares of 16 bytes at a time; elsewhere, or with COMPOUND_PORTABLE_SCAN,
// from SWAR arithmetic on 64-bit words, 8 bytes at a time. Every load is an
// unaligned one through memcpy, and the last, partial block is first copied
// into a block of spaces, so nothing past the end of the text is ever read.
//
// Internal to the library, its tests and its benchmark: not installed.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#if !defined(COMPOUND_PORTABLE_SCAN) && (defined(__SSE2__) || defined(_M_X64))
#include <emmintrin.h>
// Chooses which code is compiled, which a constant cannot.
#define UTILITIES_SCAN_WITH_SSE2 1  // NOLINT(cppcoreguidelines-macro-usage)
#endif
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

// The scan works on raw bytes, at offsets that it checks against the text's
// size before it reads.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic)

namespace utilities::detail {

// The bytes classified at once.
constexpr std::size_t scanBlock = 64;

// The bytes that separate tokens: white space in the classic locale less the
// newline, and the comma. The portable scan compares with each of them; the
// SSE2 scan's compares are checked against them, byte by byte, by the tests.
// Its characters are followed by a NUL, for interfaces that want one.
constexpr std::string_view separatorBytes = " \t\v\f\r,";

// Whether this build scans with SSE2 (true) or with the portable SWAR code.
#ifdef UTILITIES_SCAN_WITH_SSE2
constexpr bool scanUsesSse2 = true;
#else
constexpr bool scanUsesSse2 = false;
#endif

// The index of the lowest set bit of `bits`, which is not zero.
inline std::size_t lowestBit(std::uint64_t bits) noexcept {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long index = 0;
  _BitScanForward64(&index, bits);
  return index;
#else
  return static_cast<std::size_t>(__builtin_ctzll(bits));
#endif
}

// The number of set bits of `bits` (its population count): one instruction
// where the target has it, else a few arithmetic steps, which cost less than
// the call to the runtime library that the builtin becomes.
inline std::size_t popCount(std::uint64_t bits) noexcept {
#if defined(__POPCNT__)
  return static_cast<std::size_t>(__builtin_popcountll(bits));
#else
  bits -= (bits >> 1U) & 0x5555555555555555U;
  bits = (bits & 0x3333333333333333U) + ((bits >> 2U) & 0x3333333333333333U);
  bits = (bits + (bits >> 4U)) & 0x0F0F0F0F0F0F0F0FU;
  return static_cast<std::size_t>((bits * 0x0101010101010101U) >> 56U);
#endif
}

// The bits below bit `n` (at most 63).
constexpr std::uint64_t bitsBelow(std::size_t n) noexcept { return (std::uint64_t{1} << n) - 1; }

#ifdef UTILITIES_SCAN_WITH_SSE2

// The bytes classified by one step.
constexpr std::size_t classifiedAtOnce = 16;

// The 16 bytes at `bytes`.
inline __m128i loadPart(const char* bytes) noexcept {
  __m128i x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// The token mask of the 16 bytes at `bytes`, in the low 16 bits; the
// others are clear.
inline std::uint64_t tokenMaskOfPart(const char* bytes) noexcept {
  const __m128i x = loadPart(bytes);
  const __m128i space = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
  const __m128i comma = _mm_cmpeq_epi8(x, _mm_set1_epi8(','));
  // '\t', '\v', '\f' and '\r' are 0x09 and 0x0B to 0x0D: the bytes whose
  // distance above 0x09 is at most 4, less the newline (0x0A).
  const __m128i above = _mm_sub_epi8(x, _mm_set1_epi8('\t'));
  const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(4)), above);
  const __m128i newline = _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'));
  const __m128i separators =
      _mm_or_si128(_mm_or_si128(space, comma), _mm_andnot_si128(newline, controls));
  return static_cast<unsigned>(_mm_movemask_epi8(separators)) ^ 0xFFFFU;
}

// The NUL mask of the 16 bytes at `bytes`, in the low 16 bits; the others
// are clear.
inline std::uint64_t nulMaskOfPart(const char* bytes) noexcept {
  const __m128i nuls = _mm_cmpeq_epi8(loadPart(bytes), _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(nuls));
}

// Whether any of the 64 bytes at `block` is a NUL: whether the least of
// them is, which takes one compare where the NUL mask takes four.
inline bool anyNul(const char* block) noexcept {
  __m128i least = loadPart(block);
  for (std::size_t part = 1; part < scanBlock / classifiedAtOnce; ++part) {
    least = _mm_min_epu8(least, loadPart(block + classifiedAtOnce * part));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
}

#else

// The bytes classified by one step.
constexpr std::size_t classifiedAtOnce = 8;

// The 8 bytes at `bytes`, byte i in bits 8i to 8i + 7.
inline std::uint64_t loadPart(const char* bytes) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// 0x80 in each byte of `word` that is zero, and nothing elsewhere: the low
// seven bits of a byte overflow into its top bit unless they are all zero.
constexpr std::uint64_t zeroBytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FU;
  return ~(((word & low7) + low7) | word | low7);
}

// Gathers the top bit of byte i of `word` into bit i. Only top bits may be
// set in `word`: any other bit would carry into the product's top byte.
constexpr std::uint64_t topBits(std::uint64_t word) noexcept {
  assert((word & ~0x8080808080808080U) == 0);
  return ((word >> 7U) * 0x0102040810204080U) >> 56U;
}

// The token mask of the 8 bytes at `bytes`, in the low 8 bits; the others
// are clear.
inline std::uint64_t tokenMaskOfPart(const char* bytes) noexcept {
  const std::uint64_t word = loadPart(bytes);
  constexpr std::uint64_t everyByte = 0x0101010101010101U;
  std::uint64_t separators = 0;
  for (const char separator : separatorBytes) {
    // cppcheck-suppress useStlAlgorithm ; six compares read plainest as a loop
    separators |= zeroBytes(word ^ (everyByte * static_cast<unsigned char>(separator)));
  }
  return ~topBits(separators) & 0xFFU;
}

// The NUL mask of the 8 bytes at `bytes`, in the low 8 bits; the others
// are clear.
inline std::uint64_t nulMaskOfPart(const char* bytes) noexcept {
  return topBits(zeroBytes(loadPart(bytes)));
}

// Whether any of the 64 bytes at `block` is a NUL.
inline bool anyNul(const char* block) noexcept {
  std::uint64_t zeros = 0;
  for (std::size_t part = 0; part < scanBlock / classifiedAtOnce; ++part) {
    zeros |= zeroBytes(loadPart(block + classifiedAtOnce * part));
  }
  return zeros != 0;
}

#endif

// The mask of the 64 bytes at `block` that `ofPart` gives for each part, in
// its low classifiedAtOnce bits: bit i is about byte i.
template <typename OfPart>
std::uint64_t blockMask(const char* block, OfPart ofPart) noexcept {
  std::uint64_t mask = 0;
  for (std::size_t part = 0; part < scanBlock / classifiedAtOnce; ++part) {
    mask |= ofPart(block + classifiedAtOnce * part) << (classifiedAtOnce * part);
  }
  return mask;
}

// The token mask of the 64 bytes at `block`: bit i is set where byte i
// belongs to a token.
inline std::uint64_t tokenMask(const char* block) noexcept {
  return blockMask(block, tokenMaskOfPart);
}

// The NUL mask of the 64 bytes at `block`: bit i is set where byte i is a NUL.
inline std::uint64_t nulMask(const char* block) noexcept { return blockMask(block, nulMaskOfPart); }

// What `look` finds in the 64 bytes from offset `start` of the `size` bytes
// at `text`, those past the end taken as spaces.
template <typename Look>
auto lookAt(const char* text, std::size_t size, std::size_t start, Look look) noexcept {
  if (start + scanBlock <= size) {
    return look(text + start);
  }
  std::array<char, scanBlock> last{};
  last.fill(' ');
  std::memcpy(last.data(), text + start, size - start);
  return look(last.data());
}

// One block's masks, drawn with bit i under byte i (the lowest bit first, so
// that a shift left moves a bit one byte to the right). The block continues
// a token of the block before (`before` is 1), and its last token runs on
// into the next block:
//
//   byte          0         1         2         3         4         5         6
//                 0123456789012345678901234567890123456789012345678901234567890123
//   text          ing, a big  dog,ran fast over the lazy, sleepy log,, and then sa
//   tokenMask     1110010111001110111011110111101110111100111111011100011101111011
//   << 1 | before 1111001011100111011101111011110111011110011111101110001110111101
//   tokenStarts   0000010100001000100010000100001000100000100000010000010001000010
//   tokenEnds     0001001000100001000100001000010001000010000000100010000010000100
//
// A start is a token byte after a byte that is not one; an end, a byte that
// is not one after a token byte. Starts and ends alternate, an end first
// when `before` is set: here the first end (at 3) closes "ing", each later
// one the start before it, and the last start (at 62) is left open.

// The mask of the first bytes of tokens in a block of token mask
// `tokenMask`; bit 0 of `before` tells whether the byte before the block
// belongs to a token, and no other bit of it is set.
constexpr std::uint64_t tokenStarts(std::uint64_t tokenMask, std::uint64_t before) noexcept {
  return tokenMask & ~((tokenMask << 1U) | before);
}

// The mask of the first bytes after tokens in the same block (a token that
// runs to the block's end has none there).
constexpr std::uint64_t tokenEnds(std::uint64_t tokenMask, std::uint64_t before) noexcept {
  return ~tokenMask & ((tokenMask << 1U) | before);
}

// The number of blocks that `size` bytes make.
constexpr std::size_t blocksOf(std::size_t size) noexcept {
  return (size + scanBlock - 1) / scanBlock;
}

// What a first pass keeps of a text for the second, in storage of the
// caller's: the token mask of every block, and a byte per block that is set
// where the block holds a NUL (a byte, not a bit, so that no block waits to
// change a word that the block before has just written).
struct BlockRecord {
  std::uint64_t* tokenMasks = nullptr;  // blocksOf(size) words
  unsigned char* nulBlocks = nullptr;   // blocksOf(size) bytes

  // Whether block `block` holds a NUL.
  [[nodiscard]] bool holdsNul(std::size_t block) const noexcept { return nulBlocks[block] != 0; }
};

// The words of storage that the record of a text of `size` bytes takes: a
// word of token mask per block, then the NUL bytes, rounded up to words.
constexpr std::size_t recordWords(std::size_t size) noexcept {
  return blocksOf(size) + (blocksOf(size) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
}

// The most blocks of a text whose record splitTokens keeps on the stack:
// 17 blocks (1,088 bytes) take 17 words of token masks and 17 NUL bytes,
// which round up to 3 words, so 20 words (160 bytes) in all. That covers
// the lines and fields that most callers split, which therefore pay for no
// allocation; a longer text allocates its record, which costs little beside
// its scan.
constexpr std::size_t stackRecordBlocks = 17;

// The record of a text of `size` bytes, laid out in the recordWords(size)
// words at `storage`, which countTokens fills before anything reads them.
inline BlockRecord recordIn(std::uint64_t* storage, std::size_t size) noexcept {
  // The NUL bytes are the bytes of the words after the token masks, which
  // unsigned char may alias.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  return {storage, reinterpret_cast<unsigned char*>(storage + blocksOf(size))};
}

// The number of tokens in the `size` bytes at `text`, a run of NULs alone
// between separators counted as one; fills the storage that `record` points
// into unless `record` is null.
inline std::size_t countTokens(const char* text, std::size_t size,
                               BlockRecord* record = nullptr) noexcept {
  std::size_t count = 0;
  std::uint64_t before = 0;
  for (std::size_t start = 0; start < size; start += scanBlock) {
    const auto [mask, holdsNul] = lookAt(text, size, start, [](const char* block) {
      return std::pair<std::uint64_t, bool>(tokenMask(block), anyNul(block));
    });
    if (record != nullptr) {
      const std::size_t block = start / scanBlock;
      record->tokenMasks[block] = mask;
      record->nulBlocks[block] = static_cast<unsigned char>(holdsNul);
    }
    count += popCount(tokenStarts(mask, before));
    before = mask >> 63U;
  }
  return count;
}

// Where a walk over the blocks of a text stands between two blocks.
struct TokenWalk {
  std::uint64_t before = 0;  // bit 0: whether a token runs into the next block
  std::size_t open = 0;      // where that token began
};

// Walks the block of token mask `tokenMask` that starts at offset `start`:
// calls visit(begin, end) for each token that ends in it. The first end in
// the block closes the token that an earlier block left open; every other
// end closes the token of the lowest start not yet used, so the loop tests
// one condition per token; a start left over begins the token that runs
// into the next block. Since starts and ends alternate, there is always a
// start below the end that the loop takes, and at most one left over.
template <typename Visit>
void walkBlock(std::uint64_t tokenMask, std::size_t start, TokenWalk& walk, Visit& visit) {
  std::uint64_t begins = tokenStarts(tokenMask, walk.before);
  std::uint64_t ends = tokenEnds(tokenMask, walk.before);
  if (walk.before != 0) {
    if (ends == 0) {  // the whole block belongs to the open token
      assert(begins == 0);
      return;
    }
    assert(begins == 0 || lowestBit(ends) < lowestBit(begins));
    visit(walk.open, start + lowestBit(ends));
    ends &= ends - 1;
  }
  walk.before = tokenMask >> 63U;
  while (ends != 0) {
    assert(begins != 0 && lowestBit(begins) < lowestBit(ends));
    visit(start + lowestBit(begins), start + lowestBit(ends));
    begins &= begins - 1;
    ends &= ends - 1;
  }
  assert((begins & (begins - 1)) == 0);
  if (begins != 0) {
    walk.open = start + lowestBit(begins);
  }
}

}  // namespace utilities::detail

// NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)

#endif  // UTILITIES_SRC_SEPARATOR_SCAN_H_
