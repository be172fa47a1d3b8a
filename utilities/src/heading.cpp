#include "utilities/heading.h"

#include <iostream>
#include <string>

namespace utilities {

void printTitle(const std::string& text, char underline) {
  std::cout << "\n  " << text;
  // Built before anything more is written, so that running out of memory
  // here leaves exactly the text on the console.
  const std::string line(text.size() + 2, underline);
  std::cout << "\n " << line;
}

void printSubtitle(const std::string& text) { printTitle(text, '-'); }

void printNewline() { std::cout << '\n'; }

// Each target owns a copy of its text for the length of the call.
// NOLINTBEGIN(performance-unnecessary-value-param)
const std::function<void(const std::string&)> headingWriter = [](std::string text) {
  printTitle(text, '=');
};
const std::function<void(const std::string&)> subheadingWriter = [](std::string text) {
  printTitle(text, '-');
};
// NOLINTEND(performance-unnecessary-value-param)

}  // namespace utilities
