// The payload of the event being delivered, as a writeable NumPy array that
// owns a copy of the bytes. Called with the interpreter lock held.
#pragma once

#include <algorithm>
#include <cstring>

#include "Corvex/EventHandler.h"
#include "Corvex/Exception.h"
#include "pycorv/numpy.h"

namespace pycorv::events {

inline PyObject* payload_array(const Corvex::EventHandler& handler) {
  const size_t size = handler.GetEventPayloadDataSize();
  const void* data = handler.GetEventPayloadData();
  void* copy = PyDataMem_NEW(std::max<size_t>(size, 1));
  if (!copy)
    throw Corvex::Exception(__LINE__, __FILE__, "Corvex_EventHandler_GetEventPayloadData", "Unable to allocate memory.",
                            Corvex::CORVEX_ERR_OUT_OF_MEMORY);
  if (size) std::memcpy(copy, data, size);
  npy_intp dims[1] = {static_cast<npy_intp>(size)};
  PyObject* array = PyArray_New(&PyArray_Type, 1, dims, NPY_UBYTE, nullptr, copy, 0, NPY_ARRAY_CARRAY, nullptr);
  if (!array) {
    PyDataMem_FREE(copy);
    return nullptr;
  }
  PyArray_ENABLEFLAGS(reinterpret_cast<PyArrayObject*>(array), NPY_ARRAY_OWNDATA);
  return array;
}

}  // namespace pycorv::events
