// Module start-up pieces: the NumPy C interface, the link-variable object
// `cvar`, the constant table, the SDK exception class and thread support.
#include <cstring>
#include <memory>
#include <string>

#include "pycorv/runtime.h"

namespace pycorv::rt {

// Prepares what the extension module needs at start-up and keeps it in process-wide globals.
// import_numpy fetches NumPy's function table, checks it and only then publishes it through
// g_numpy_api and set_numpy_table. varlink_instance creates one object whose attributes are native
// variables, varlink_add links a getter and setter pair into it, and attribute access then walks
// that list by name. The remaining functions fill a module dictionary with constants and the
// exception class, which is also handed to the error-raising code.
void set_numpy_table(void** api);  // numpy_table.cpp

namespace {

// Slots of NumPy's C-API function table used to validate it.
constexpr int kNumpyAbiVersionSlot = 0;
constexpr int kNumpyEndiannessSlot = 210;
constexpr int kNumpyFeatureVersionSlot = 211;
constexpr unsigned kNumpyAbiVersion = 0x1000009;
constexpr unsigned kNumpyMinFeatureVersion = 0xC;
constexpr int kNumpyLittleEndian = 1;
constexpr int kNumpyUnknownEndian = 0;

void** g_numpy_api = nullptr;

bool load_numpy_api() {
  PyObject* numpy = PyImport_ImportModule("numpy.core.multiarray");
  if (!numpy) {
    // Replaces the import system's own error with a fixed text.
    PyErr_SetString(PyExc_ImportError, "numpy.core.multiarray failed to import");
    return false;
  }
  PyObject* capsule = PyObject_GetAttrString(numpy, "_ARRAY_API");
  Py_DECREF(numpy);
  if (!capsule) {
    PyErr_SetString(PyExc_AttributeError, "_ARRAY_API not found");
    return false;
  }
  if (!PyCapsule_CheckExact(capsule)) {
    Py_DECREF(capsule);
    PyErr_SetString(PyExc_RuntimeError, "_ARRAY_API is not PyCapsule object");
    return false;
  }
  // PyCapsule_GetPointer demands that the name match the capsule's, so null here requires a
  // capsule made without a name.
  auto** api = static_cast<void**>(PyCapsule_GetPointer(capsule, nullptr));
  Py_DECREF(capsule);  // NumPy keeps the table alive for the process
  if (!api) {
    PyErr_SetString(PyExc_RuntimeError, "_ARRAY_API is NULL pointer");
    return false;
  }
  // The table holds untyped pointers, so each entry is cast to its real signature before the call.
  // The ABI version is checked first and must match exactly, because other slots mean nothing
  // under a different layout.
  auto abi = reinterpret_cast<unsigned (*)()>(api[kNumpyAbiVersionSlot])();
  if (abi != kNumpyAbiVersion) {
    PyErr_Format(PyExc_RuntimeError,
                 "module compiled against ABI version 0x%x but this version of numpy is 0x%x",
                 kNumpyAbiVersion, abi);
    return false;
  }
  auto feature = reinterpret_cast<unsigned (*)()>(api[kNumpyFeatureVersionSlot])();
  // A minimum, not an exact match: 0xC or any higher feature version is accepted.
  if (feature < kNumpyMinFeatureVersion) {
    PyErr_Format(PyExc_RuntimeError,
                 "module compiled against API version 0x%x but this version of numpy is 0x%x",
                 kNumpyMinFeatureVersion, feature);
    return false;
  }
  auto endian = reinterpret_cast<int (*)()>(api[kNumpyEndiannessSlot])();
  if (endian == kNumpyUnknownEndian) {
    PyErr_SetString(PyExc_RuntimeError, "FATAL: module compiled as unknown endian");
    return false;
  }
  if (endian != kNumpyLittleEndian) {
    PyErr_SetString(
        PyExc_RuntimeError,
        "FATAL: module compiled as little endian, but detected different endianness at runtime");
    return false;
  }
  // Set only after every check has passed, so a non-null g_numpy_api means a checked table and
  // lets import_numpy return at once.
  g_numpy_api = api;
  set_numpy_table(api);
  return true;
}

// ---- link variables --------------------------------------------------------

}  // namespace

struct LinkVariable {
  std::string name;
  // Returns a new reference, or null on failure.
  VarGetter get;
  // Returns 0 on success; any other result makes varlink_setattr report failure.
  VarSetter set;
  std::unique_ptr<LinkVariable> next;
};

namespace {

struct VarLinkObject {
  PyObject_HEAD LinkVariable* head;  // owned; newest first
};

void varlink_dealloc(PyObject* self) {
  // Takes ownership of the raw head pointer, so the entries are freed here and nowhere else.
  std::unique_ptr<LinkVariable> head(reinterpret_cast<VarLinkObject*>(self)->head);
  while (head) head = std::move(head->next);  // iterative: no deep recursion
  PyObject_Free(self);
}

PyObject* varlink_repr(PyObject*) {
  return PyUnicode_FromString("<Swig global variables>");
}

PyObject* varlink_str(PyObject* self) {
  std::string text = "(";
  for (LinkVariable* v = reinterpret_cast<VarLinkObject*>(self)->head; v; v = v->next.get()) {
    text += v->name;
    if (v->next) text += ", ";
  }
  text += ")";
  return PyUnicode_FromString(text.c_str());
}

// The list runs from newest to oldest, so if a name was added twice, the later entry wins.
LinkVariable* varlink_find(PyObject* self, const char* name) {
  for (LinkVariable* v = reinterpret_cast<VarLinkObject*>(self)->head; v; v = v->next.get()) {
    if (v->name == name) return v;
  }
  return nullptr;
}

PyObject* varlink_getattr(PyObject* self, char* name) {
  PyObject* result = nullptr;
  if (LinkVariable* v = varlink_find(self, name)) result = v->get();
  // An error set by the getter is kept; the unknown-variable text is only for a missing name or a
  // getter that failed without setting one.
  if (!result && !PyErr_Occurred())
    PyErr_Format(PyExc_AttributeError, "Unknown C global variable '%s'", name);
  return result;
}

int varlink_setattr(PyObject* self, char* name, PyObject* value) {
  // Starts as failure, so a name that is not found needs no branch of its own.
  int result = 1;
  if (LinkVariable* v = varlink_find(self, name)) result = v->set(value);
  if (result && !PyErr_Occurred())
    PyErr_Format(PyExc_AttributeError, "Unknown C global variable '%s'", name);
  return result;
}

// Fills the slots by name and runs during static initialisation, before varlink_instance can ready
// the type; it makes no Python calls.
PyTypeObject make_varlink_type() {
  PyTypeObject t{PyVarObject_HEAD_INIT(nullptr, 0)};
  t.tp_name = "swigvarlink";
  t.tp_basicsize = sizeof(VarLinkObject);
  t.tp_dealloc = varlink_dealloc;
  t.tp_getattr = varlink_getattr;
  t.tp_setattr = varlink_setattr;
  t.tp_repr = varlink_repr;
  t.tp_str = varlink_str;
  t.tp_flags = Py_TPFLAGS_DEFAULT;
  t.tp_doc = "Swig var link object";
  return t;
}

PyTypeObject g_varlink_type = make_varlink_type();
PyObject* g_varlink = nullptr;

}  // namespace

bool import_numpy() {
  if (g_numpy_api) return true;
  if (load_numpy_api()) return true;
  // Prints the specific reason and clears it, so the caller sees just the general ImportError set
  // next.
  PyErr_Print();
  PyErr_SetString(PyExc_ImportError, "numpy.core.multiarray failed to import");
  return false;
}

void** numpy_api() {
  return g_numpy_api;
}

// Returns a borrowed reference to the single shared object, so a caller that stores it must take
// its own. After a failure g_varlink stays null and the next call tries again.
PyObject* varlink_instance() {
  if (!g_varlink) {
    if (PyType_Ready(&g_varlink_type) < 0) return nullptr;
    auto* link = PyObject_New(VarLinkObject, &g_varlink_type);
    if (!link) return nullptr;
    // PyObject_New runs no C++ constructor, so head has to be set by hand before the list is
    // walked.
    link->head = nullptr;
    g_varlink = reinterpret_cast<PyObject*>(link);  // kept for the process
  }
  return g_varlink;
}

// link must come from varlink_instance, as the cast is unchecked. The name is copied, so the
// caller's buffer need not last.
void varlink_add(PyObject* link, const char* name, VarGetter get, VarSetter set) {
  auto* object = reinterpret_cast<VarLinkObject*>(link);
  auto entry = std::make_unique<LinkVariable>();
  entry->name = name;
  entry->get = get;
  entry->set = set;
  // The new entry first takes over the old head and then becomes the head itself; between these
  // two steps both point at the same entry, so nothing may fail here.
  entry->next.reset(object->head);
  object->head = entry.release();
}

int readonly_variable(const char* message) {
  PyGILState_STATE state = PyGILState_Ensure();
  PyErr_SetString(PyExc_AttributeError, message);
  PyGILState_Release(state);
  // Nonzero is the failure result varlink_setattr expects, so a setter can return this call
  // directly.
  return 1;
}

void install_constants(PyObject* dict, const ConstantDef* defs, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ConstantDef& def = defs[i];
    if (def.kind == ConstantKind::Hook) {
      // A hook receives the dictionary and stores its own entries, so the shared insertion below
      // is skipped.
      def.hook(dict);
      continue;
    }
    PyObject* value =
        def.kind == ConstantKind::Integer ? PyLong_FromLong(def.value) : from_cstring(def.text);
    if (value) {
      PyDict_SetItemString(dict, def.name, value);
      // The dictionary holds its own reference, so this one is released.
      Py_DECREF(value);
    }
  }
}

// qualified_name needs the form "module.Class", since Python refuses a name without a dot. The
// attributes are class-level defaults, so errorcode reads 0 until raise_sdk_error writes a real
// code.
void create_exception_class(PyObject* dict, const char* qualified_name) {
  PyObject* attributes = PyDict_New();
  if (!attributes) return;
  PyObject* zero = PyLong_FromLong(0);
  PyObject* empty = PyUnicode_FromString("");
  PyDict_SetItemString(attributes, "errorcode", zero);
  PyDict_SetItemString(attributes, "message", empty);
  PyDict_SetItemString(attributes, "fullmessage", empty);
  Py_XDECREF(zero);
  Py_XDECREF(empty);
  PyObject* cls = PyErr_NewExceptionWithDoc(qualified_name,
                                            "Exception class for the PyCorv module. This class has "
                                            "these attributes: message, errorcode, fullmessage",
                                            PyExc_Exception, attributes);
  Py_DECREF(attributes);
  if (!cls) return;
  set_exception_class(cls);  // the slot keeps this reference
  PyDict_SetItemString(dict, "CorvexException", cls);
}

void enable_threads() {
#if PY_VERSION_HEX < 0x030D0000
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  PyEval_InitThreads();
#pragma GCC diagnostic pop
#endif
}

}  // namespace pycorv::rt
