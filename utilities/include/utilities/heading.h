#ifndef UTILITIES_HEADING_H_
#define UTILITIES_HEADING_H_

#include <functional>
#include <string>

namespace utilities {

// Writes "\n  " and all of `text`, then "\n " and `underline` repeated
// (text.size() + 2) times, to std::cout; the underline overhangs the text by
// one column on each side. The bytes do not depend on std::cout's width,
// fill, flags or locale; this holds for every operation here.
void printTitle(const std::string& text, char underline);

// Writes exactly what printTitle(text, '-') writes.
void printSubtitle(const std::string& text);

// Writes "\n" to std::cout.
void printNewline();

// Writes exactly what printTitle(text, '=') writes. A global, initialised
// dynamically (before main, by g++ and clang++) and destroyed at exit: safe to
// call from main and whatever main calls, but a global of another file that
// calls it from its constructor or destructor may find it not yet built
// (std::bad_function_call) or already destroyed.
extern const std::function<void(const std::string&)> headingWriter;

// Writes exactly what printTitle(text, '-') writes; a global with the same
// lifetime, built after headingWriter and destroyed before it.
extern const std::function<void(const std::string&)> subheadingWriter;

}  // namespace utilities

#endif  // UTILITIES_HEADING_H_
