#ifndef UTILITIES_HEADING_H_
#define UTILITIES_HEADING_H_

#include <functional>
#include <string>

namespace utilities {

// Writes "\n  " and all of `text`, then "\n " and `underline` repeated
// (text.size() + 2) times, to std::cout; the underline overhangs the text by
// one column on each side.
void printTitle(const std::string& text, char underline);

// Writes exactly what printTitle(text, '-') writes.
void printSubtitle(const std::string& text);

// Writes "\n" to std::cout.
void printNewline();

// Writes exactly what printTitle(text, '=') writes; usable from static
// initialisation to static destruction.
extern const std::function<void(const std::string&)> headingWriter;

// Writes exactly what printTitle(text, '-') writes; usable from static
// initialisation to static destruction.
extern const std::function<void(const std::string&)> subheadingWriter;

}  // namespace utilities

#endif  // UTILITIES_HEADING_H_
