#ifndef TESTS_SPLIT_MODEL_H_
#define TESTS_SPLIT_MODEL_H_

#include <string>
#include <vector>

namespace test_support {

// Whether `byte` separates tokens, with the separators spelt out: the
// statement that the library's own list and both of its scans are checked
// against.
inline bool modelSeparates(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\v' || byte == '\f' || byte == '\r' || byte == ',';
}

// The separator rule as plainly as it can be written, a byte at a time: the
// statement that splitTokens is checked against.
inline std::vector<std::string> modelTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char byte : text) {
    if (modelSeparates(byte)) {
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

}  // namespace test_support

#endif  // TESTS_SPLIT_MODEL_H_
