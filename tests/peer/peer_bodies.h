// The one hand-written wrapper body of the test module: it shows how a body
// that fits no declaration is named in the declarations and written here.
#pragma once

#include "pycorv/runtime.h"

template <class Self>
PyObject* peer_table_echo(PyObject* args, const pycorv::rt::BodyContext& context) {
  pycorv::rt::Args a(context.function, args, 2);
  Self* self = nullptr;
  if (!a || !a.self(0, context.self_type, &self, context.self_text)) return nullptr;
  PyObject* value = a[1];
  return PyTuple_Pack(2, value, value);
}
