/*
 * Traces C, B and D lifetimes across an array, containers, a smart pointer and a by-value
 * argument.
 */
#include <iostream>
#include <memory>
#include <optional>
#include <vector>
struct C { C(){std::cout<<"\n  C()";} C(const C&){std::cout<<"\n  C(copy)";} ~C(){std::cout<<"\n  ~C";} };
struct B { virtual ~B(){std::cout<<"\n  ~B";} C c; };
struct D : B { D(){std::cout<<"\n  D()";} ~D() override {std::cout<<"\n  ~D";} };
void take(C) { std::cout << "\n  take"; }
int main() {
  D two[2];
  std::optional<C> maybe; maybe.emplace();
  std::vector<C> v(1);
  std::unique_ptr<B> p(new D);
  C c; take(c);
  // The virtual ~B lets this print ~D, ~B, ~C before main's other locals die.
  p.reset();
  try { throw 1; } catch (int) {}
}
