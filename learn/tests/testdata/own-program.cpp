/*
 * Traces the lifetimes of static, local, temporary and member objects, including one whose
 * constructor throws.
 */
#include <iostream>
#include <memory>
#include <stdexcept>
namespace Zoo { struct Engine { Engine() { std::cout << "Engine built\n"; } ~Engine() { std::cout << "Engine gone\n"; } struct Part { Part() { std::cout << "Part\n"; } ~Part() { std::cout << "~Part\n"; } }; }; }
template <class T> struct Box { Box() { std::cout << "Box\n"; } ~Box() { std::cout << "~Box\n"; } T t; };
struct Car { Car() { std::cout << "Car built\n"; } ~Car() { std::cout << "Car gone\n"; } Zoo::Engine e; };
struct Holder { Zoo::Engine inner; Car helper; };
struct Bad { Zoo::Engine e; Bad() { throw std::runtime_error("no"); } };
static Car global;
Car make() { return Car(); }
void f() { static Zoo::Engine once; }
int main() {
  std::cout << "start\n";
  Holder h;
  { Zoo::Engine::Part p; }
  Box<Zoo::Engine> b;
  // Binding to r keeps this Car until main ends; the next line's dies at its semicolon.
  const Car& r = make();
  make();
  f(); f();
  // Unwinding prints "Engine gone" for bad.e, then "Car gone" and "Engine gone" for c, before
  // "caught no".
  try { Car c; Bad bad; } catch (const std::exception& e) { std::cout << "caught " << e.what() << "\n"; }
}
