// The one way the module makes NumPy arrays of native bytes: a new buffer,
// from NumPy's allocator, holding a copy; the array owns it. Called with the
// interpreter lock held.
#pragma once

#include <algorithm>
#include <cstring>

#include "Corvex/Exception.h"
#include "pycorv/numpy.h"

namespace pycorv::wrap {

// A new array of `size` bytes copied from `data`, or null with NumPy's error
// set. An allocation failure is the SDK's out-of-memory error, naming `function`.
inline PyObject* array_owning_copy(const void* data, size_t size, int type, int ndim,
                                   const npy_intp* dims, const npy_intp* strides, int flags,
                                   const char* function) {
  void* copy = PyDataMem_NEW(std::max<size_t>(size, 1));
  if (!copy)
    throw Corvex::Exception(__LINE__, __FILE__, function, "Unable to allocate memory.",
                            Corvex::CORVEX_ERR_OUT_OF_MEMORY);
  if (size) std::memcpy(copy, data, size);
  PyObject* array = PyArray_NewFromDescr(&PyArray_Type, PyArray_DescrFromType(type), ndim,
                                         const_cast<npy_intp*>(dims),
                                         const_cast<npy_intp*>(strides), copy, flags, nullptr);
  if (!array) {
    PyDataMem_FREE(copy);
    return nullptr;
  }
  PyArray_ENABLEFLAGS(reinterpret_cast<PyArrayObject*>(array), NPY_ARRAY_OWNDATA);
  return array;
}

}  // namespace pycorv::wrap
