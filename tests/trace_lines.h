#ifndef TESTS_TRACE_LINES_H_
#define TESTS_TRACE_LINES_H_

#include <string>
#include <vector>

namespace test_support {

// The trace that `messages` make, one "\n  "-led line each.
inline std::string traceOf(const std::vector<std::string>& messages) {
  std::string trace;
  for (const std::string& message : messages) {
    trace += "\n  " + message;
  }
  return trace;
}

}  // namespace test_support

#endif  // TESTS_TRACE_LINES_H_
