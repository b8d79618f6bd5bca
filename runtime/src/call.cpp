// The call protocol shared by every wrapper: argument unpacking, the fixed
// error texts, and the translation of SDK failures into CorvexException.
#include <string>

#include "pycorv/runtime.h"

namespace pycorv::rt {
namespace {

// Unpacks the argument tuple of a wrapper call and turns failures into Python errors. An Args
// object is built first and borrows the tuple's items; its readers then convert one item each, and
// a reader that fails returns false with a Python error set. Strings and vectors made on the way
// belong to the Args object, so pointers to them are valid only while it lives. Separately,
// raise_sdk_error raises through the class held in g_exception_class, or RuntimeError while none
// is set.
PyObject* g_exception_class = nullptr;

// For function "f", argno 2 and type "int" this gives: in method 'f', argument 2 of type 'int'.
// Callers pass argno counted from 1.
std::string argument_text(const char* function, int argno, const char* type) {
  std::string text = "in method '";
  text += function;
  text += "', argument ";
  text += std::to_string(argno);
  text += " of type '";
  text += type;
  text += "'";
  return text;
}

}  // namespace

void report_argument_error(int status, const char* message) {
  // Takes the interpreter lock itself, so the error reporters built on this also work from a
  // thread that does not hold it.
  PyGILState_STATE state = PyGILState_Ensure();
  PyErr_SetString(exception_for(status), message);
  PyGILState_Release(state);
}

void argument_error(int status, const char* function, int argno, const char* type) {
  report_argument_error(status, argument_text(function, argno, type).c_str());
}

void null_reference_error(const char* function, int argno, const char* type) {
  std::string text = "invalid null reference " + argument_text(function, argno, type);
  report_argument_error(VALUE_ERROR, text.c_str());
}

void null_variable_error(const char* member, const char* type) {
  std::string text = "invalid null reference in variable '";
  text += member;
  text += "' of type '";
  text += type;
  text += "'";
  report_argument_error(VALUE_ERROR, text.c_str());
}

// Returns null after setting the error, so that a wrapper can return the result of this call
// directly.
PyObject* no_matching_form(const char* function, const char* prototypes) {
  std::string text = "Wrong number or type of arguments for overloaded function '";
  text += function;
  text += "'.\n  Possible C/C++ prototypes are:\n";
  text += prototypes;
  PyGILState_STATE state = PyGILState_Ensure();
  PyErr_SetString(PyExc_NotImplementedError, text.c_str());
  PyGILState_Release(state);
  return nullptr;
}

PyObject* not_implemented() {
  Py_RETURN_NOTIMPLEMENTED;
}

PyObject* exception_class() {
  return g_exception_class;
}
// Takes no reference of its own: the caller hands one over, and exception_class() gives the
// pointer out as borrowed.
void set_exception_class(PyObject* cls) {
  g_exception_class = cls;
}

// The caller must hold the interpreter lock, since nothing here takes it. The details are written
// to the class, not to the instance raised, so the next SDK error replaces them.
void raise_sdk_error(long code, const char* message, const char* full_message, const char* what) {
  PyObject* cls = g_exception_class ? g_exception_class : PyExc_RuntimeError;
  if (g_exception_class) {
    PyObject* value = PyLong_FromLong(code);
    PyObject_SetAttrString(cls, "errorcode", value);
    Py_XDECREF(value);
    value = from_cstring(message ? message : "");
    PyObject_SetAttrString(cls, "message", value);
    Py_XDECREF(value);
    value = from_cstring(full_message ? full_message : "");
    PyObject_SetAttrString(cls, "fullmessage", value);
    Py_XDECREF(value);
    // A failure while storing the details is dropped, so that it cannot mix with the exception set
    // below.
    PyErr_Clear();
  }
  PyObject* text = from_cstring(what ? what : "");
  // The conversion has already set its own error, which then stands in for the SDK one.
  if (!text) return;
  PyErr_SetObject(cls, text);
  Py_DECREF(text);
}

// The items are borrowed, so args must outlive this object. count may be at most 16, the number of
// slots passed to PyArg_UnpackTuple below.
Args::Args(const char* function, PyObject* args, int count) : function_(function) {
  if (PyTuple_Check(args) && PyTuple_GET_SIZE(args) == count && count <= 16) {
    for (int i = 0; i < count; ++i) items_[i] = PyTuple_GET_ITEM(args, i);
    ok_ = true;
    return;
  }
  // Let the interpreter produce its standard error for the wrong count.
  PyObject** i = items_;
  ok_ = PyArg_UnpackTuple(args, function, count, count, &i[0], &i[1], &i[2], &i[3], &i[4], &i[5],
                          &i[6], &i[7], &i[8], &i[9], &i[10], &i[11], &i[12], &i[13], &i[14],
                          &i[15]) != 0;
}

// i counts from 0 and the message from 1, so i = 0 is reported as argument 1. The constant false
// lets a reader return this call directly.
bool Args::fail(int status, int i, const char* type_text) {
  argument_error(status == ERROR ? TYPE_ERROR : status, function_, i + 1, type_text);
  return false;
}

bool Args::null_reference(int i, const char* type_text) {
  null_reference_error(function_, i + 1, type_text);
  return false;
}

// Each string is its own heap object, so pointers into earlier ones stay valid when storage_
// grows.
std::string* Args::new_storage() {
  storage_.push_back(std::make_unique<std::string>());
  return storage_.back().get();
}

bool Args::boolean(int i, bool* out, const char* type_text) {
  int s = to_bool(items_[i], out);
  return failed(s) ? fail(s, i, type_text) : true;
}

bool Args::real(int i, double* out, const char* type_text) {
  int s = to_double(items_[i], out);
  return failed(s) ? fail(s, i, type_text) : true;
}

bool Args::real(int i, float* out, const char* type_text) {
  int s = to_float(items_[i], out);
  return failed(s) ? fail(s, i, type_text) : true;
}

bool Args::character(int i, char* out, const char* type_text) {
  int s = to_char(items_[i], out);
  return failed(s) ? fail(s, i, type_text) : true;
}

// None succeeds and yields a null pointer, so the wrapper must be ready for one.
bool Args::cstring(int i, const char** out, const char* type_text) {
  int s = to_cstring(items_[i], new_storage(), out);
  return failed(s) ? fail(s, i, type_text) : true;
}

bool Args::std_string(int i, const std::string** out, const char* type_text, bool reference) {
  int s = to_std_string(items_[i], new_storage(), out);
  if (!failed(s)) return true;
  // None gets its own message for a reference parameter: a ValueError about a null reference
  // instead of the TypeError a pointer parameter gives.
  if (items_[i] == Py_None)
    return reference ? null_reference(i, type_text) : fail(TYPE_ERROR, i, type_text);
  return fail(s, i, type_text);
}

bool Args::void_pointer(int i, void** out, const char* type_text) {
  int s = to_void_pointer(items_[i], out);
  return failed(s) ? fail(s, i, type_text) : true;
}

bool Args::text(int i, std::string* out) {
  return text_bytes(items_[i], out);
}

bool Args::argument_vector(int i, size_t* count, char*** out, const char* type_text) {
  PyObject* sequence = items_[i];
  if (!PyList_Check(sequence) && !PyTuple_Check(sequence)) return fail(TYPE_ERROR, i, type_text);
  const auto n = static_cast<size_t>(PySequence_Fast_GET_SIZE(sequence));
  // One extra null entry ends the vector in the manner of argv. The list ["a", None, "b"] gives a
  // count of 3 and the entries "a", null, "b", null.
  auto& entries = *vectors_.emplace_back(std::make_unique<std::vector<char*>>(n + 1, nullptr));
  for (size_t k = 0; k < n; ++k) {
    PyObject* item = PySequence_Fast_GET_ITEM(sequence, static_cast<Py_ssize_t>(k));
    if (item == Py_None) continue;
    std::string* copy = new_storage();
    const char* text = nullptr;
    if (!can_text(item) || failed(to_cstring(item, copy, &text))) {
      PyErr_Clear();  // an encoder's error gives way to the argument message
      return fail(TYPE_ERROR, i, type_text);
    }
    if (text == nullptr) continue;                  // a _p_char object holding null
    if (text != copy->c_str()) copy->assign(text);  // a _p_char's text, up to its NUL
    // Entries point at private copies, so native code that writes to them leaves the Python
    // objects alone.
    entries[k] = copy->data();
  }
  *count = n;
  *out = entries.data();
  return true;
}

}  // namespace pycorv::rt
