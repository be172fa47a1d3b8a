#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "utilities/utilities.h"

namespace {

// A value as C++ would write it, so that a failure shows every byte.
std::string shown(const std::string& text) {
  std::string out = "\"";
  for (const char byte : text) {
    out += byte == '\n' ? std::string("\\n") : std::string(1, byte);
  }
  return out + "\"";
}

std::string shown(const std::vector<std::string>& tokens) {
  std::string out = "{";
  for (const std::string& token : tokens) {
    out += (out.size() > 1 ? ", " : "") + shown(token);
  }
  return out + "}";
}

}  // namespace

// Exits 0 only if every operation of the installed library works; otherwise
// names each one that does not, with what it expected and what it got.
int main() {
  int failures = 0;
  const auto expect = [&failures](const char* call, const std::string& got,
                                  const std::string& expected) {
    if (got != expected) {
      std::cout << call << ": expected " << expected << ", got " << got << '\n';
      ++failures;
    }
  };
  expect("splitTokens(\"one two,three\")", shown(utilities::splitTokens("one two,three")),
         shown(std::vector<std::string>{"one", "two", "three"}));
  expect("formatDecimal(4294967295)", shown(utilities::formatDecimal(4294967295U)),
         shown("4294967295"));
  expect("formatHexSuffix(255)", shown(utilities::formatHexSuffix(255)), shown(" (0xFF)"));
  std::ostringstream written;
  std::streambuf* const console = std::cout.rdbuf(written.rdbuf());
  utilities::headingWriter("Installed package");
  utilities::printNewline();
  std::cout.rdbuf(console);
  expect("headingWriter(\"Installed package\") and printNewline()", shown(written.str()),
         shown("\n  Installed package\n ===================\n"));
  std::cout << "installed package: " << (failures == 0 ? "every operation works" : "FAILED")
            << '\n';
  return failures == 0 ? 0 : 1;
}
