// _PyCorvMethods: a method descriptor for the proxy classes. Installed on a
// class, it calls its flat wrapper with the instance prepended to the
// arguments, without making a bound-method object per call (the interpreter's
// method-call path hands the instance straight to the descriptor).
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <structmember.h>

#include <cstddef>

namespace {

// Lets a C builtin that takes one argument tuple act as a method. make_method accepts a function
// or hands it to the ordinary instance-method type, and calls on an accepted one go through
// method_vectorcall, which packs the arguments into a tuple and enters the C function directly.
// Attributes the object lacks are looked up on the wrapped function. An object owns only function;
// native and module are borrowed from it and stay valid only while function is held.
struct Method {
  PyObject_HEAD vectorcallfunc vectorcall;
  PyObject* function;  // the flat wrapper (a builtin taking one argument tuple)
  PyCFunction native;
  PyObject* module;  // the wrapper's own first argument
};

PyObject* method_vectorcall(PyObject* callable, PyObject* const* args, size_t nargsf,
                            PyObject* kwnames) {
  auto* self = reinterpret_cast<Method*>(callable);
  if (kwnames != nullptr &&
      PyTuple_GET_SIZE(kwnames) != 0)  // let the wrapper itself refuse keywords
    return PyObject_Vectorcall(self->function, args, nargsf, kwnames);
  // nargsf can carry a flag bit beside the count, so the count is extracted first. For obj.f(1,
  // 2), args holds obj, 1 and 2, and n is 3.
  const Py_ssize_t n = PyVectorcall_NARGS(nargsf);
  PyObject* tuple = PyTuple_New(n);
  if (tuple == nullptr) return nullptr;
  for (Py_ssize_t i = 0; i < n; ++i) {
    // The vectorcall arguments are borrowed, while PyTuple_SET_ITEM steals a reference, so each
    // item needs one of its own.
    Py_INCREF(args[i]);
    PyTuple_SET_ITEM(tuple, i, args[i]);
  }
  PyObject* result = self->native(self->module, tuple);
  Py_DECREF(tuple);
  return result;
}

// Serves a plain attribute fetch, where no call follows at once. Through the class there is no
// instance to bind, so the descriptor itself comes back.
PyObject* method_get(PyObject* self, PyObject* instance, PyObject*) {
  if (instance == nullptr || instance == Py_None) {
    Py_INCREF(self);
    return self;
  }
  return PyMethod_New(self, instance);
}

int method_traverse(PyObject* self, visitproc visit, void* arg) {
  Py_VISIT(reinterpret_cast<Method*>(self)->function);
  return 0;
}

int method_clear(PyObject* self) {
  Py_CLEAR(reinterpret_cast<Method*>(self)->function);
  return 0;
}

void method_dealloc(PyObject* self) {
  // Untracking comes first, so the collector cannot visit an object that is being taken apart.
  PyObject_GC_UnTrack(self);
  method_clear(self);
  Py_TYPE(self)->tp_free(self);
}

PyObject* method_getattro(PyObject* self, PyObject* name) {
  // __doc__, __name__ and the rest are the wrapper's.
  PyObject* found = PyObject_GenericGetAttr(self, name);
  // Only a missing attribute moves on to the wrapper; other errors go to the caller unchanged.
  if (found != nullptr || !PyErr_ExceptionMatches(PyExc_AttributeError)) return found;
  PyErr_Clear();
  return PyObject_GetAttr(reinterpret_cast<Method*>(self)->function, name);
}

PyObject* method_repr(PyObject* self) {
  return PyUnicode_FromFormat("<method %R>", reinterpret_cast<Method*>(self)->function);
}

// PyType_Ready gives a type without a docstring a __doc__ of None, which the generic lookup would
// find before the wrapper is asked; this getter takes its place.
PyObject* method_doc(PyObject* self, void*) {
  return PyObject_GetAttrString(reinterpret_cast<Method*>(self)->function, "__doc__");
}

PyObject* method_name(PyObject* self, void*) {
  return PyObject_GetAttrString(reinterpret_cast<Method*>(self)->function, "__name__");
}

PyGetSetDef method_getset[] = {
    {"__doc__", method_doc, nullptr, nullptr, nullptr},
    {"__name__", method_name, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMemberDef method_members[] = {
    {"__func__", T_OBJECT, offsetof(Method, function), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyTypeObject MethodType = {PyVarObject_HEAD_INIT(nullptr, 0)};

PyObject* make_method(PyObject*, PyObject* function) {
  PyCFunctionObject* builtin =
      PyCFunction_Check(function) ? reinterpret_cast<PyCFunctionObject*>(function) : nullptr;
  // native is called with exactly two arguments, so only plain METH_VARARGS qualifies.
  // METH_VARARGS | METH_KEYWORDS leaves two bits under the mask and METH_O leaves none, so both
  // take the fallback.
  if (builtin == nullptr ||
      (builtin->m_ml->ml_flags & (METH_VARARGS | METH_KEYWORDS | METH_FASTCALL)) != METH_VARARGS)
    return PyInstanceMethod_New(function);  // anything else still works, the ordinary way
  auto* self = PyObject_GC_New(Method, &MethodType);
  if (self == nullptr) return nullptr;
  self->vectorcall = method_vectorcall;
  Py_INCREF(function);
  self->function = function;
  self->native = builtin->m_ml->ml_meth;
  self->module = builtin->m_self;
  // Tracked last, because the collector may traverse the object from here on and needs function to
  // be set.
  PyObject_GC_Track(self);
  return reinterpret_cast<PyObject*>(self);
}

PyMethodDef module_methods[] = {
    {"method", make_method, METH_O,
     "method(function): a method descriptor calling function(self, *args)."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_definition = {PyModuleDef_HEAD_INIT, "_PyCorvMethods", nullptr, -1,
                                 module_methods};

}  // namespace

PyMODINIT_FUNC PyInit__PyCorvMethods() {
  MethodType.tp_name = "_PyCorvMethods.method";
  MethodType.tp_basicsize = sizeof(Method);
  // The method-descriptor flag promises that calling with the instance prepended equals binding
  // first and calling after, which method_vectorcall and method_get must both keep true.
  MethodType.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL |
                        Py_TPFLAGS_METHOD_DESCRIPTOR;
  MethodType.tp_vectorcall_offset = offsetof(Method, vectorcall);
  MethodType.tp_call = PyVectorcall_Call;
  MethodType.tp_descr_get = method_get;
  MethodType.tp_traverse = method_traverse;
  MethodType.tp_clear = method_clear;
  MethodType.tp_dealloc = method_dealloc;
  MethodType.tp_getattro = method_getattro;
  MethodType.tp_repr = method_repr;
  MethodType.tp_members = method_members;
  MethodType.tp_getset = method_getset;
  if (PyType_Ready(&MethodType) < 0) return nullptr;
  return PyModule_Create(&module_definition);
}
