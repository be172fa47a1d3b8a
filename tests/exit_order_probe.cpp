#include <iostream>

namespace {

// An ordinary global of another translation unit: whatever the link order,
// it must be destroyed before the demonstration's exit spacer.
class AnotherGlobal {
 public:
  AnotherGlobal() = default;
  AnotherGlobal(const AnotherGlobal&) = delete;
  AnotherGlobal(AnotherGlobal&&) = delete;
  AnotherGlobal& operator=(const AnotherGlobal&) = delete;
  AnotherGlobal& operator=(AnotherGlobal&&) = delete;
  ~AnotherGlobal() { std::cout << "\n  [another global destroyed]"; }
};

const AnotherGlobal anotherGlobal;

}  // namespace
