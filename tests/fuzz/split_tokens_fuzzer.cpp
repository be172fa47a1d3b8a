// Checks splitTokens against a model of the separator rule written as plainly
// as it can be: a byte at a time, with the separators spelt out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "utilities/text.h"

namespace {

std::vector<std::string> modelTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char byte : text) {
    const bool separator =
        byte == ' ' || byte == '\t' || byte == '\v' || byte == '\f' || byte == '\r' || byte == ',';
    if (separator) {
      if (!token.empty()) {
        tokens.push_back(token);
      }
      token.clear();
    } else if (byte != '\0') {
      token += byte;
    }
  }
  if (!token.empty()) {
    tokens.push_back(token);
  }
  return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes as chars
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (utilities::splitTokens(text) != modelTokens(text)) {
    std::abort();
  }
  return 0;
}
