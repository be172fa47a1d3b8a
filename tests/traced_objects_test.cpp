/*
 * Runs short scopes that build, move, use and destroy the traced objects, and compares the
 * captured text with the expected lines. Lifetime cases sit in a table of scopes and messages,
 * which one loop runs and checks. Two further tests pin the exact text of a single useU call and
 * of showOperation.
 */
#include "demo/traced_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cout_capture.h"
#include "trace_lines.h"

namespace {

using demo::B;
using demo::C;
using demo::D;
using demo::U;
using test_support::capturedOutput;
using test_support::traceOf;

struct LifetimeCase {
  const char* name;
  // Its objects must die before it returns, so that their destruction lines fall within the
  // capture.
  std::function<void()> scope;
  // Bare messages in order; traceOf puts "\n  " before each.
  std::vector<std::string> expected;
};

TEST(TracedObjects, EveryOperationTracesOnceInPartsFirstOrder) {
  const std::vector<LifetimeCase> cases = {
      {"a C alone", [] { const C c; }, {"C default construction", "C destruction"}},
      {"a B builds its C first and destroys it last",
       [] { const B b; },
       {"C default construction", "B default construction", "B destruction", "C destruction"}},
      {"a D builds its B part first and destroys it last",
       [] { const D d; },
       {"C default construction", "B default construction", "D default construction",
        "D destruction", "B destruction", "C destruction"}},
      {"a D dies through a pointer to B with all of its lines",
       [] {
         // Deleting through B reaches D's destructor only if B's is virtual; otherwise the "D
         // destruction" line could not be relied on.
         std::unique_ptr<B> b = std::make_unique<D>();
         b.reset();
       },
       {"C default construction", "B default construction", "D default construction",
        "D destruction", "B destruction", "C destruction"}},
      {"a moved-from D still dies with all of its lines",
       [] {
         D source;
         // Declared after source, so destroyed before it: the first three destruction lines are
         // target's.
         const D target(std::move(source));
       },
       {"C default construction", "B default construction", "D default construction",
        "C move construction", "B move construction", "D move construction", "D destruction",
        "B destruction", "C destruction",                     // target
        "D destruction", "B destruction", "C destruction"}},  // source
      {"useU neither builds nor destroys a U",
       [] {
         D d;
         U u;
         d.useU(u);
       },
       {"C default construction", "B default construction", "D default construction",
        "U default construction", "D using U", "U destruction", "D destruction", "B destruction",
        "C destruction"}},
  };
  for (const LifetimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing whole strings makes an extra, missing or reordered line fail.
    EXPECT_EQ(capturedOutput(c.scope), traceOf(c.expected));
  }
}

TEST(TracedObjects, UseUWritesExactlyOneLine) {
  std::string useTrace;
  capturedOutput([&] {  // keeps the lines of d and u out of the test's own output
    D d;
    U u;
    // The inner capture holds only what useU writes.
    useTrace = capturedOutput([&] { d.useU(u); });
  });
  EXPECT_EQ(useTrace, "\n  D using U");
}

TEST(ShowOperation, WritesOneIndentedLineEndingAtTheFirstNul) {
  EXPECT_EQ(capturedOutput([] { demo::showOperation("X y"); }), "\n  X y");
  // The explicit length 5 keeps the NUL and "cd" in the argument; without it the string would
  // already end at "ab".
  EXPECT_EQ(capturedOutput([] { demo::showOperation(std::string("ab\0cd", 5)); }), "\n  ab");
}

}  // namespace
