#include <iostream>
#include <string>
#include <vector>

#include "utilities/utilities.h"

// Exits 0 only if every operation of the installed library works.
int main() {
  const std::vector<std::string> expected = {"one", "two", "three"};
  const bool split = utilities::splitTokens("one two,three") == expected;
  const bool formatted = utilities::formatDecimal(4294967295U) + utilities::formatHexSuffix(255) ==
                         "4294967295 (0xFF)";
  utilities::headingWriter("Installed package");
  utilities::printNewline();
  std::cout << "split: " << split << ", formatted: " << formatted << '\n';
  return split && formatted ? 0 : 1;
}
