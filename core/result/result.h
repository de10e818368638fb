#pragma once
// The one answer shape of the core and of every command: a value, or one French sentence fit to show
// to the user. Nothing is thrown across a command; what a store transaction throws is turned into one
// of these at the gate, after the transaction has rolled back.
#include <string>
#include <utility>

namespace domelia {

template <class T>
struct Result {
  bool ok = true;
  T value{};          // meaningful only when ok
  std::string error;  // one French sentence when !ok
  // The refusal comes from a missing or dead session: the interface goes back to the Lock screen.
  bool verrouille = false;

  static Result success(T v = T{}) { return Result{true, std::move(v), {}, false}; }
  static Result failure(std::string e) { return Result{false, T{}, std::move(e), false}; }
  static Result locked(std::string e) { return Result{false, T{}, std::move(e), true}; }

  // Carries a failure of another kind of result along unchanged.
  template <class U>
  static Result from_failure(const Result<U>& other) {
    return Result{false, T{}, other.error, other.verrouille};
  }
  explicit operator bool() const { return ok; }
};

struct Nothing {};
using Status = Result<Nothing>;

}  // namespace domelia
