#ifndef TESTS_COUT_CAPTURE_H_
#define TESTS_COUT_CAPTURE_H_

#include <iostream>
#include <sstream>
#include <string>

namespace test_support {

// Redirects std::cout into a string for the capture's lifetime.
class CoutCapture {
 public:
  CoutCapture() : saved_(std::cout.rdbuf(captured_.rdbuf())) {}
  CoutCapture(const CoutCapture&) = delete;
  CoutCapture(CoutCapture&&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;
  CoutCapture& operator=(CoutCapture&&) = delete;
  ~CoutCapture() { std::cout.rdbuf(saved_); }

  // Everything written to std::cout since the capture began.
  std::string str() const { return captured_.str(); }

 private:
  std::ostringstream captured_;
  std::streambuf* saved_;
};

// Runs `action` and returns what it wrote to std::cout.
template <typename Action>
std::string capturedOutput(Action&& action) {
  const CoutCapture capture;
  action();
  return capture.str();
}

}  // namespace test_support

#endif  // TESTS_COUT_CAPTURE_H_
