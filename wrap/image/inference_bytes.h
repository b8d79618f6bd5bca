// InferenceBoundingBoxResult(data, lengthInBytes) from Python: the bytes of a
// bounding-box chunk as a bytes-like object, whose own length bounds what the
// parser may read, or as a wrapped `uint8_t const *` (whose extent only the
// program knows).
#pragma once

#include <Python.h>

#include <cstdint>
#include <memory>

#include "Corvex/ChunkData.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"

namespace pycorv::chunk {

// Lets every candidate through, so that the form itself says what is wrong.
inline bool inference_bytes_like(PyObject* o) {
  return o == Py_None || PyObject_CheckBuffer(o) || rt::find_pointer_object(o) != nullptr;
}

inline PyObject* inference_result_from_bytes(const rt::BodyContext& context, PyObject* data,
                                             int64_t lengthInBytes) {
  static const char* data_text = "uint8_t const *";
  struct View {  // an exported buffer, released when the call is over
    Py_buffer buffer{};
    ~View() {
      if (buffer.obj) PyBuffer_Release(&buffer);
    }
  } view;
  const uint8_t* start = nullptr;
  if (PyObject_CheckBuffer(data)) {
    if (PyObject_GetBuffer(data, &view.buffer, PyBUF_C_CONTIGUOUS) != 0) return nullptr;
    if (lengthInBytes > static_cast<int64_t>(view.buffer.len)) {
      PyErr_Format(PyExc_ValueError,
                   "in method '%s', argument 2 of type 'int64_t': lengthInBytes %lld exceeds the "
                   "%zd bytes of data",
                   context.function, static_cast<long long>(lengthInBytes), view.buffer.len);
      return nullptr;
    }
    start = static_cast<const uint8_t*>(view.buffer.buf);
  } else if (data != Py_None) {
    static rt::TypeDescriptor* bytes_type = rt::find_type("_p_uint8_t");
    void* address = nullptr;
    if (rt::failed(rt::unwrap_pointer(data, &address, bytes_type, 0))) {
      rt::argument_error(rt::TYPE_ERROR, context.function, 1, data_text);
      return nullptr;
    }
    start = static_cast<const uint8_t*>(address);
  }
  std::unique_ptr<Corvex::InferenceBoundingBoxResult> result;
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        result = std::make_unique<Corvex::InferenceBoundingBoxResult>(start, lengthInBytes);
      }))
    return nullptr;
  static rt::TypeDescriptor* result_type = rt::find_type("_p_Corvex__InferenceBoundingBoxResult");
  PyObject* object = rt::wrap_pointer(result.get(), result_type, rt::WRAP_OWN | rt::WRAP_NO_PROXY);
  if (object) result.release();  // the Python object owns it now
  return object;
}

}  // namespace pycorv::chunk
