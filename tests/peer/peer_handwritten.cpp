// The one hand-written wrapper of the test module: it shows how a body that
// fits no declaration is named in the declarations and written here.
#include "pycorv/runtime.h"
#include "peer_sdk.h"

PyObject* peer_table_echo(PyObject*, PyObject* args) {
  pycorv::rt::Args a("Table_Echo", args, 2);
  if (!a) return nullptr;
  PyObject* value = a[1];
  return PyTuple_Pack(2, value, value);
}
