#ifndef TESTS_GROUPING_PUNCTUATION_H_
#define TESTS_GROUPING_PUNCTUATION_H_

#include <locale>
#include <string>

namespace test_support {

// A numeric punctuation that groups digits in threes with a dot, as a host
// program's locale might.
class GroupingPunctuation : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

}  // namespace test_support

#endif  // TESTS_GROUPING_PUNCTUATION_H_
