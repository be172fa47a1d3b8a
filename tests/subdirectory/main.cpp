#include <iostream>
#include <string>
#include <vector>

#include "utilities/utilities.h"

namespace host {
int answer();
}  // namespace host

// Prints the guest's tokens and the host's own answer.
int main() {
  const std::vector<std::string> tokens = utilities::splitTokens("guest,and host");
  for (const std::string& token : tokens) {
    std::cout << token << ' ';
  }
  std::cout << host::answer() << '\n';
  return tokens.size() == 3 ? 0 : 1;
}
