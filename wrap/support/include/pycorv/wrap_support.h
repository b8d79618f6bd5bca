// Where the runtime meets the SDK: running a native call under the call
// protocol and turning the SDK's exception into CorvexException.
#pragma once

#include <cxxabi.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

#include "Corvex/Exception.h"
#include "pycorv/director.h"
#include "pycorv/runtime.h"

namespace pycorv::wrap {

enum CallMode : int {
  ReleaseGil = 0,   // the usual case: other Python threads run meanwhile
  KeepGil = 1,      // members of director classes may call back into Python
  IndexErrors = 2,  // __getitem__: SDK errors end Python's iteration
};

// Overload check of a `long` form that stands beside an `int` one: it takes
// the same 32-bit values, so an integer beyond them fits no form.
inline bool fits_int(PyObject* o) {
  return rt::can_signed(o, INT32_MIN, INT32_MAX);
}

// Item `index` of a list whose operator[] takes 32 bits: a larger index is
// out of range rather than cut down to a smaller one.
template <class List>
auto item_at(List& list, size_t index) -> decltype(list[0u]) {
  if (index > 0xFFFFFFFFu)
    throw Corvex::Exception(__LINE__, __FILE__, "operator[]", "Index out of range.",
                            Corvex::CORVEX_ERR_INVALID_INDEX);
  return list[static_cast<unsigned int>(index)];
}

inline void translate_sdk_exception(const Corvex::Exception& e) {
  rt::raise_sdk_error(static_cast<long>(e.GetError()), e.GetErrorMessage(), e.GetFullErrorMessage(),
                      e.what());
}

// Runs `call` under the protocol; false with the Python error set when it threw.
// A native exception is caught while the lock is released and raised again
// once it is taken back, so taking it back never happens during unwinding: at
// interpreter exit that step ends the thread with a forced unwind, which must
// be the only unwind under way. Forced unwinds always pass through.
template <int Mode, class Call>
bool invoke(Call&& call) {
  try {
    if constexpr ((Mode & KeepGil) != 0) {
      call();
    } else {
      std::exception_ptr failure;
      {
        rt::GilRelease released;
        try {
          call();
        } catch (abi::__forced_unwind&) {
          throw;
        } catch (...) {
          failure = std::current_exception();
        }
      }
      if (failure) std::rethrow_exception(failure);
    }
    if (PyErr_Occurred()) rt::report_absorbed_error();
    return true;
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (const Corvex::Exception& e) {
    if constexpr ((Mode & IndexErrors) != 0)
      PyErr_SetString(PyExc_IndexError, "Index out of bounds");
    else
      translate_sdk_exception(e);
  } catch (const rt::DirectorException&) {
    // Its constructor has already set the Python error.
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown native exception");
  }
  return false;
}

}  // namespace pycorv::wrap
