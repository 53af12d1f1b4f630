#pragma once
#include <exception>

// For use inside catch (...) only: true when what was caught is not a C++ exception, above all
// the forced unwind of a thread ended by pthread_cancel or pthread_exit. That unwind must be
// rethrown (throw;) or the thread library aborts the process. It carries no object, so naming
// it in a handler (catch (abi::__forced_unwind&)) binds a reference to null, which the
// undefined-behaviour checks rightly report; asking for the current exception does not.
inline bool IsForeignException() noexcept { return !std::current_exception(); }
