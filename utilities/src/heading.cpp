#include "utilities/heading.h"

#include <cstddef>
#include <cstring>
#include <iostream>
#include <string>

// Everything here is written with unformatted output, which ignores the
// width, fill, flags and locale that a host program may have left on
// std::cout: the bytes written are always exactly the ones described.

namespace utilities {
namespace {

void writeBytes(const char* bytes, std::size_t size) {
  std::cout.write(bytes, static_cast<std::streamsize>(size));
}

void writeBytes(const std::string& bytes) { writeBytes(bytes.data(), bytes.size()); }

void writeBytes(const char* literal) { writeBytes(literal, std::strlen(literal)); }

}  // namespace

void printTitle(const std::string& text, char underline) {
  writeBytes("\n  ");
  writeBytes(text);
  // Built before anything more is written, so that running out of memory
  // here leaves exactly the text on the console.
  const std::string line(text.size() + 2, underline);
  writeBytes("\n ");
  writeBytes(line);
}

void printSubtitle(const std::string& text) { printTitle(text, '-'); }

void printNewline() { std::cout.put('\n'); }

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
