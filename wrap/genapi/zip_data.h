// A zipped device description handed over from Python as bytes: any
// contiguous bytes-like object (bytes, bytearray, memoryview, a NumPy array)
// whose own length bounds how much the node map reads.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "Corvex/GenApi/INodeMapDyn.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"

namespace pycorv::genapi {

// The overload check lets every candidate through, so that the form itself
// can say what is wrong with it.
inline bool zip_data_like(PyObject* o) {
  return o == Py_None || PyObject_CheckBuffer(o) || rt::find_pointer_object(o) != nullptr;
}

template <class Self>
auto* dynamic_map_of(Self* self) {
  if constexpr (std::is_base_of_v<Corvex::GenApi::INodeMapDyn, Self>)
    return self;
  else
    return self->operator->();  // a node-map pointer; throws when it is null
}

// An exported buffer, released when the call is over.
class ReadView {
 public:
  ReadView() = default;
  ~ReadView() {
    if (view_.obj) PyBuffer_Release(&view_);
  }
  ReadView(const ReadView&) = delete;
  ReadView& operator=(const ReadView&) = delete;
  bool open(PyObject* o) { return PyObject_GetBuffer(o, &view_, PyBUF_C_CONTIGUOUS) == 0; }
  const Py_buffer& view() const { return view_; }

 private:
  Py_buffer view_{};
};

template <class Self>
PyObject* load_zip_data(const rt::BodyContext& context, Self* self, PyObject* data, size_t size) {
  ReadView bytes;
  if (data != Py_None) {
    if (!PyObject_CheckBuffer(data)) {
      PyErr_Format(PyExc_TypeError,
                   "in method '%s', argument 2 of type 'void const *': the archive must be a "
                   "bytes-like object such as bytes or a bytearray, not a wrapped '%s' object",
                   context.function, Py_TYPE(data)->tp_name);
      return nullptr;
    }
    if (!bytes.open(data)) return nullptr;  // the buffer's own error (not contiguous)
    if (size > static_cast<size_t>(bytes.view().len)) {
      PyErr_Format(PyExc_ValueError,
                   "in method '%s', argument 3 of type 'size_t': zipSize %zu exceeds the %zd "
                   "bytes given",
                   context.function, size, bytes.view().len);
      return nullptr;
    }
  }
  const void* start = data != Py_None ? bytes.view().buf : nullptr;
  if (!wrap::invoke<wrap::ReleaseGil>(
          [&] { dynamic_map_of(self)->LoadXMLFromZIPData(start, size); }))
    return nullptr;
  Py_RETURN_NONE;
}

}  // namespace pycorv::genapi
