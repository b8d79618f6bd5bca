// Hand-written bodies of the register reads and writes: the bytes travel as
// NumPy arrays of unsigned 8-bit integers.
#pragma once

#include <cstdint>
#include <string>

#include "Corvex/Exception.h"
#include "Corvex/GenApi/IRegister.h"
#include "Corvex/GenApi/Pointer.h"
#include "pycorv/numpy.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"

namespace pycorv::genapi {

inline Corvex::GenApi::IRegister* register_target(Corvex::GenApi::IRegister* self) {
  return self;
}

// Through a node pointer: the checked arrow (an empty pointer throws).
template <class B>
Corvex::GenApi::IRegister* register_target(
    Corvex::GenApi::CPointer<Corvex::GenApi::IRegister, B>* self) {
  return self->operator->();
}

// What a register write takes: a NumPy array or any sequence.
inline bool array_like(PyObject* o) {
  return PyArray_Check(o) || PySequence_Check(o);
}

// Get(length, Verify=False, IgnoreCache=False) -> a new array of `length` bytes.
// A length beyond the register's own is the SDK's error before any array
// exists, so that it never becomes a huge allocation; NumPy refuses a
// negative one.
template <class Self>
PyObject* register_get(const rt::BodyContext&, Self* self, int64_t length, bool verify = false,
                       bool ignore_cache = false) {
  const bool fits =
      length < 0 || wrap::invoke<wrap::ReleaseGil>([&] {
        Corvex::GenApi::IRegister* target = register_target(self);
        const int64_t available = target->GetLength();
        if (length > available) {
          CORVEX_THROW(
              Corvex::GENICAM_ERR_INVALID_ARGUMENT,
              ("Buffer length " + std::to_string(length) + " does not fit the register length " +
               std::to_string(available) + " of " + target->GetName().c_str())
                  .c_str());
        }
      });
  if (!fits) return nullptr;
  npy_intp dims[1] = {static_cast<npy_intp>(length)};
  PyObject* array = PyArray_SimpleNew(1, dims, NPY_UBYTE);
  if (!array) return nullptr;
  auto* data = static_cast<uint8_t*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(array)));
  if (!wrap::invoke<wrap::ReleaseGil>(
          [&] { register_target(self)->Get(data, length, verify, ignore_cache); })) {
    Py_DECREF(array);
    return nullptr;
  }
  return array;
}

// Set(bytes, Verify=True): any array or sequence of values that fit a byte.
template <class Self>
PyObject* register_set(const rt::BodyContext&, Self* self, PyObject* bytes, bool verify = true) {
  PyObject* array = PyArray_FROMANY(bytes, NPY_UBYTE, 0, 0, NPY_ARRAY_IN_ARRAY);
  if (!array) return nullptr;
  auto* view = reinterpret_cast<PyArrayObject*>(array);
  if (PyArray_NDIM(view) != 1) {
    PyErr_Format(PyExc_TypeError, "Array must have %d dimensions.  Given array has %d dimensions",
                 1, PyArray_NDIM(view));
    Py_DECREF(array);
    return nullptr;
  }
  const auto* data = static_cast<const uint8_t*>(PyArray_DATA(view));
  const int64_t length = static_cast<int64_t>(PyArray_SIZE(view));
  const bool ok =
      wrap::invoke<wrap::ReleaseGil>([&] { register_target(self)->Set(data, length, verify); });
  Py_DECREF(array);
  if (!ok) return nullptr;
  Py_RETURN_NONE;
}

}  // namespace pycorv::genapi
