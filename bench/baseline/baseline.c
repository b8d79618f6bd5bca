/* The floor a wrapper is measured against: a C-API function that follows the
 * same protocol as the flat wrappers (unpack the argument tuple, release and
 * re-take the interpreter lock) and does no other work. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

static PyObject* floor_call(PyObject* module, PyObject* args) {
  PyObject* self = NULL;
  size_t result = 0;
  (void)module;
  if (!PyArg_UnpackTuple(args, "floor_call", 1, 1, &self)) return NULL;
  Py_BEGIN_ALLOW_THREADS
  result = (size_t)(self != NULL);
  Py_END_ALLOW_THREADS
  return PyLong_FromSize_t(result);
}

static PyMethodDef methods[] = {
    {"floor_call", floor_call, METH_VARARGS, "Unpack one argument, release and re-take the lock."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "_pycorv_floor", NULL, -1, methods, NULL, NULL, NULL, NULL};

PyMODINIT_FUNC PyInit__pycorv_floor(void) { return PyModule_Create(&module); }
