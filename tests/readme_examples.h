#ifndef TESTS_README_EXAMPLES_H_
#define TESTS_README_EXAMPLES_H_

// What the program that readme_examples.py makes from a README checks with:
// each result the README states, against what the code gives.

#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cout_capture.h"

namespace readme {

// A result as the README states it: a value of the type that its code gives,
// or, for code that gives none, the text that it writes to std::cout.
template <typename Value>
struct Stated {
  Value value;
};
template <>
struct Stated<void> {
  std::string value;
};

// A value as C++ would write it, so that a difference shows every byte.
inline std::string shown(const std::string& text) {
  static constexpr std::string_view hex = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += std::string("\\") + c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += std::string("\\x") + hex[byte / 16] + hex[byte % 16];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

inline std::string shown(const std::vector<std::string>& tokens) {
  std::string out = "{";
  for (const std::string& token : tokens) {
    out += (out.size() > 1 ? ", " : "") + shown(token);
  }
  return out + "}";
}

// How many stated results were checked, and how many of them were wrong.
struct Tally {
  int checked = 0;
  int wrong = 0;
};
inline Tally& tally() {
  static Tally counts;
  return counts;
}

// Compares what `got` is with what the README states at `place`.
template <typename Value>
void compare(const char* place, const char* code, const Value& got, const Value& stated,
             const char* verb) {
  ++tally().checked;
  if (got == stated) {
    return;
  }
  ++tally().wrong;
  std::cerr << place << ": " << code << ' ' << verb << ' ' << shown(got) << ", not "
            << shown(stated) << " as the README says\n";
}

// Runs `run`, which gives the value of the README's `code`, and compares its
// value, or what it writes where it gives none, with the stated one. What the
// code writes is still written, so that a program's whole output holds it.
template <typename Run, typename Value>
void expect(const char* place, const char* code, Run&& run, const Stated<Value>& stated) {
  if constexpr (std::is_void_v<Value>) {
    const std::string written = test_support::capturedOutput(run);
    std::cout << written;
    compare(place, code, written, stated.value, "writes");
  } else {
    compare(place, code, Value(run()), stated.value, "is");
  }
}

// Runs a whole example program and compares what it writes with the output
// that the README shows for it.
template <typename Program>
void expectOutput(const char* place, Program&& program, const std::string& shownOutput) {
  compare(place, "the program", test_support::capturedOutput(program), shownOutput, "writes");
}

// Runs a block of examples, whose output is not what is checked.
template <typename Block>
void quietly(Block&& block) {
  test_support::capturedOutput(block);
}

// The exit status: 0 only where every stated result holds.
inline int finish(const char* readme) {
  const Tally& counts = tally();
  std::cout << readme << ": " << counts.checked - counts.wrong << " stated results hold, "
            << counts.wrong << " do not\n";
  return counts.checked > 0 && counts.wrong == 0 ? 0 : 1;
}

}  // namespace readme

#endif  // TESTS_README_EXAMPLES_H_
