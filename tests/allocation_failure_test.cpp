// Out-of-memory behaviour: each allocation of an operation is made to fail in
// turn, until the operation completes. This executable replaces the global
// operator new, so it holds nothing but these tests.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "demo/traced_objects.h"
#include "trace_lines.h"
#include "utilities/heading.h"

namespace {

// The fault injector behind the replaced operator new. While armed, it counts
// the allocations still to succeed, those made, and the blocks not yet freed.
struct AllocationFaults {
  bool armed = false;
  int successesLeft = 0;
  int made = 0;
  int liveBlocks = 0;
};
AllocationFaults faults;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// What every replaced operator new does. Each form of new and delete calls
// one of these two rather than another form of itself, which an optimiser
// that inlines the calls would see as a block freed by the wrong form.
void* acquire(std::size_t size) {
  if (faults.armed) {
    if (faults.successesLeft == 0) {
      throw std::bad_alloc();
    }
    --faults.successesLeft;
    ++faults.made;
    ++faults.liveBlocks;
  }
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): this is the allocator
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

// What every replaced operator delete does.
void release(void* block) noexcept {
  if (block != nullptr && faults.armed) {
    --faults.liveBlocks;
  }
  std::free(block);  // NOLINT(cppcoreguidelines-no-malloc): this is the allocator
}

}  // namespace

void* operator new(std::size_t size) { return acquire(size); }
void* operator new[](std::size_t size) { return acquire(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { release(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { release(block); }

namespace {

using test_support::traceOf;

// A stream buffer over fixed storage: capturing output must not allocate, or
// the capture itself would take the failures meant for the operation.
class FixedCapture : public std::streambuf {
 public:
  FixedCapture() : saved_(std::cout.rdbuf(this)) {
    setp(storage_.data(), storage_.data() + storage_.size());
  }
  FixedCapture(const FixedCapture&) = delete;
  FixedCapture(FixedCapture&&) = delete;
  FixedCapture& operator=(const FixedCapture&) = delete;
  FixedCapture& operator=(FixedCapture&&) = delete;
  ~FixedCapture() override { std::cout.rdbuf(saved_); }

  [[nodiscard]] std::string str() const { return {pbase(), pptr()}; }

 private:
  std::array<char, 4096> storage_{};
  std::streambuf* saved_;
};

// What one attempt at an operation did.
struct Attempt {
  bool threwBadAlloc = false;
  int allocations = 0;  // those that succeeded
  int leakedBlocks = 0;
  std::string trace;
};

// Runs `operation` with every allocation after the first `successes` failing.
Attempt attemptWithAllocations(int successes, const std::function<void()>& operation) {
  Attempt attempt;
  {
    const FixedCapture capture;
    faults = {true, successes, 0, 0};
    try {
      operation();
    } catch (const std::bad_alloc&) {
      attempt.threwBadAlloc = true;
    }
    faults.armed = false;
    attempt.trace = capture.str();
  }
  attempt.allocations = faults.made;
  attempt.leakedBlocks = faults.liveBlocks;
  return attempt;
}

// The trace of building a whole from `parts`, innermost first, when the
// tracing of part number `failed` (less than parts.size()) runs out of
// memory: the parts already built are destroyed again, outermost first, with
// their usual lines.
std::string unwoundTrace(const std::vector<std::pair<std::string, std::string>>& parts,
                         std::size_t failed) {
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < failed; ++i) {
    messages.push_back(parts[i].first);
  }
  for (std::size_t i = failed; i > 0; --i) {
    messages.push_back(parts[i - 1].second);
  }
  return traceOf(messages);
}

struct FaultCase {
  const char* name;
  std::function<void()> operation;
  // The steps of the operation that allocate, each as often as the others,
  // since each builds a message or an underline of the same kind.
  std::size_t allocatingSteps;
  // The trace when step `failed` (from 0) runs out of memory.
  std::function<std::string(std::size_t failed)> traceOnFailure;
  std::string traceOnSuccess;
};

TEST(AllocationFailure, EachAllocationFailsInTurnUntilTheOperationCompletes) {
  using demo::D;
  const std::vector<std::pair<std::string, std::string>> defaultParts = {
      {"C default construction", "C destruction"},
      {"B default construction", "B destruction"},
      {"D default construction", "D destruction"}};
  const std::vector<std::pair<std::string, std::string>> moveParts = {
      {"C move construction", "C destruction"},
      {"B move construction", "B destruction"},
      {"D move construction", "D destruction"}};
  const std::string title = "Demonstrating Operations of Compound Objects";

  // Built before the faults are armed; moving from it allocates nothing.
  std::optional<D> source;
  {
    const FixedCapture quiet;
    source.emplace();
  }

  const std::vector<FaultCase> cases = {
      {"default-constructing a D", [] { const D d; }, defaultParts.size(),
       [&](std::size_t failed) { return unwoundTrace(defaultParts, failed); },
       traceOf({"C default construction", "B default construction", "D default construction",
                "D destruction", "B destruction", "C destruction"})},
      {"move-constructing a D", [&] { const D d(std::move(*source)); }, moveParts.size(),
       [&](std::size_t failed) { return unwoundTrace(moveParts, failed); },
       traceOf({"C move construction", "B move construction", "D move construction",
                "D destruction", "B destruction", "C destruction"})},
      // The text is written before the underline, the one thing built, is.
      {"printTitle", [&] { utilities::printTitle(title, '='); }, 1,
       [&](std::size_t /*failed*/) { return "\n  " + title; },
       "\n  " + title + "\n " + std::string(title.size() + 2, '=')},
  };

  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // First with no failure, to learn how many allocations there are to fail:
    // that depends on the standard library's short-string buffer.
    constexpr int unlimited = 1000;
    const Attempt unhindered = attemptWithAllocations(unlimited, c.operation);
    ASSERT_FALSE(unhindered.threwBadAlloc);
    EXPECT_EQ(unhindered.trace, c.traceOnSuccess);
    EXPECT_EQ(unhindered.leakedBlocks, 0);
    if (unhindered.allocations == 0) {
      const std::string note =
          std::string(c.name) + " allocates nothing with this standard library: no failure to try";
      RecordProperty(c.name, note);
      std::cout << "note: " << note << '\n';
      continue;
    }
    // However many allocations a step takes with this standard library, the
    // one that fails belongs to the step that all the allowed ones did not
    // complete.
    const auto steps = static_cast<int>(c.allocatingSteps);
    ASSERT_EQ(unhindered.allocations % steps, 0)
        << unhindered.allocations << " allocations do not share out over " << steps << " steps";
    const int perStep = unhindered.allocations / steps;
    for (int successes = 0; successes < unhindered.allocations; ++successes) {
      SCOPED_TRACE("allocations allowed: " + std::to_string(successes));
      const Attempt attempt = attemptWithAllocations(successes, c.operation);
      EXPECT_TRUE(attempt.threwBadAlloc);
      EXPECT_EQ(attempt.trace, c.traceOnFailure(static_cast<std::size_t>(successes / perStep)));
      EXPECT_EQ(attempt.leakedBlocks, 0);
    }
  }

  const FixedCapture quiet;
  source.reset();
}

}  // namespace
