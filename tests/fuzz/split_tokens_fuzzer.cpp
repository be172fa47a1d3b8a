// Checks splitTokens against the byte-at-a-time model of the separator rule.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "split_model.h"
#include "utilities/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes as chars
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (utilities::splitTokens(text) != test_support::modelTokens(text)) {
    std::abort();
  }
  return 0;
}
