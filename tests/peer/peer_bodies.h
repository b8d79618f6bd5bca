// The one hand-written wrapper body of the test module: it shows how a body
// that fits no declaration is named in the declarations and written here. It
// receives the converted arguments, `self` first.
#pragma once

#include "pycorv/runtime.h"

template <class Self>
PyObject* peer_table_echo(const pycorv::rt::BodyContext&, Self*, PyObject* value) {
  return PyTuple_Pack(2, value, value);
}

// A parameter the declarations show as `void *` but that reaches the call as
// the Python object itself.
inline const char* peer_type_name(PyObject* object) {
  return Py_TYPE(object)->tp_name;
}
