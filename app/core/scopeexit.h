// An action run when the scope it is made in ends, normally or by an exception: the finally of a
// try, written once beside what it closes.
#pragma once

#include <exception>
#include <utility>

// An exception from the action passes on when the scope ends normally. While another exception is
// already on its way out, the action's own is dropped, so that the first failure is the one
// reported and a second one cannot end the program.
template <class TAction>
class TScopeExit {
 public:
  explicit TScopeExit(TAction Action) : FAction(std::move(Action)), FExceptions(std::uncaught_exceptions()) {}
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == FExceptions) {
      FAction();
      return;
    }
    try {
      FAction();
    } catch (...) {
    }
  }

 private:
  TAction FAction;
  int FExceptions;
};
