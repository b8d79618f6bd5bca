// Conversion of plain values between Python and native code. Conversions from
// Python return a status and leave no Python error set (except the text form
// of GenICam strings, which raises its own ValueError).
#include <cfloat>
#include <cmath>
#include <cstring>

#include "pycorv/runtime.h"

namespace pycorv::rt {
namespace {

// Moves plain values across the Python boundary in both directions. The to_ functions check the
// Python type, convert and return a status, which exception_for maps to an exception class; the
// can_ functions answer whether an argument fits, mostly by running the matching to_ function and
// dropping its value. The from_ functions build new Python objects, and append_output merges
// several results into one return value. Text conversions that need memory fill a string supplied
// by the caller, so their result lives only as long as that string.
TypeDescriptor* char_pointer_type() {
  static TypeDescriptor* cached = nullptr;
  if (!cached) cached = find_type("_p_char");
  return cached;
}

TypeDescriptor* std_string_type() {
  static TypeDescriptor* cached = nullptr;
  // Only a found type is cached; while the lookup fails, each call asks again.
  if (!cached) cached = find_type("std::string *");
  return cached;
}

// Address of a `_p_char` pointer object, or false.
bool char_pointer(PyObject* o, const char** out) {
  TypeDescriptor* type = char_pointer_type();
  // None is refused here so that callers decide its meaning: to_cstring turns it into null, while
  // to_std_string rejects it.
  if (!type || o == Py_None) return false;
  void* p = nullptr;
  if (failed(unwrap_pointer(o, &p, type, 0))) return false;
  *out = static_cast<const char*>(p);
  return true;
}

// UTF-8 bytes of a str; false (error cleared) when it cannot be encoded.
bool utf8_of(PyObject* o, const char** data, Py_ssize_t* size) {
  *data = PyUnicode_AsUTF8AndSize(o, size);
  if (!*data) {
    PyErr_Clear();
    return false;
  }
  return true;
}

}  // namespace

// Returns a borrowed reference. The general ERROR counts as a type error, and an unknown status
// becomes RuntimeError.
PyObject* exception_for(int status) {
  switch (status) {
    case ERROR:
    case TYPE_ERROR: return PyExc_TypeError;
    case IO_ERROR: return PyExc_IOError;
    case RUNTIME_ERROR: return PyExc_RuntimeError;
    case INDEX_ERROR: return PyExc_IndexError;
    case DIVISION_BY_ZERO: return PyExc_ZeroDivisionError;
    case OVERFLOW_ERROR: return PyExc_OverflowError;
    case SYNTAX_ERROR: return PyExc_SyntaxError;
    case VALUE_ERROR: return PyExc_ValueError;
    case SYSTEM_ERROR: return PyExc_SystemError;
    case ATTRIBUTE_ERROR: return PyExc_AttributeError;
    case MEMORY_ERROR: return PyExc_MemoryError;
    default: return PyExc_RuntimeError;
  }
}

int to_bool(PyObject* o, bool* out) {
  // Only True and False pass; the integers 0 and 1 are refused.
  if (!PyBool_Check(o)) return ERROR;
  *out = o == Py_True;
  return OK;
}

int to_signed(PyObject* o, long long lo, long long hi, long long* out) {
  if (!PyLong_Check(o)) return TYPE_ERROR;
  long long v = PyLong_AsLongLong(o);
  // -1 is both a valid value and the failure mark, so only a pending error tells them apart. With
  // the limits -128 and 127, 300 fails the range check below and 2**70 fails here, both as
  // OVERFLOW_ERROR.
  if (v == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    return OVERFLOW_ERROR;
  }
  if (v < lo || v > hi) return OVERFLOW_ERROR;
  *out = v;
  return OK;
}

// A negative integer makes the Python call fail, so it ends as OVERFLOW_ERROR rather than wrapping
// round to a large value.
int to_unsigned(PyObject* o, unsigned long long hi, unsigned long long* out) {
  if (!PyLong_Check(o)) return TYPE_ERROR;
  unsigned long long v = PyLong_AsUnsignedLongLong(o);
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    return OVERFLOW_ERROR;
  }
  if (v > hi) return OVERFLOW_ERROR;
  *out = v;
  return OK;
}

int to_double(PyObject* o, double* out) {
  if (PyFloat_Check(o)) {
    *out = PyFloat_AsDouble(o);
    return OK;
  }
  if (PyLong_Check(o)) {
    double v = PyLong_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      // An integer too large for a double, such as 10**400, is reported as a type error, not as an
      // overflow.
      return TYPE_ERROR;
    }
    *out = v;
    return OK;
  }
  return TYPE_ERROR;
}

int to_float(PyObject* o, float* out) {
  double v;
  int s = to_double(o, &v);
  if (failed(s)) return s;
  // Checked while still a double, because casting an out-of-range value to float is undefined.
  // 1e39 is refused, but infinities and NaN pass through.
  if (std::isfinite(v) && (v < -FLT_MAX || v > FLT_MAX)) return OVERFLOW_ERROR;
  *out = static_cast<float>(v);
  return OK;
}

int to_char(PyObject* o, char* out) {
  if (PyUnicode_Check(o)) {
    const char* data;
    Py_ssize_t size;
    // The limit is one UTF-8 byte, not one character: "a" passes, "é" takes two bytes and is
    // refused, and "" becomes the NUL character.
    if (utf8_of(o, &data, &size) && size <= 1) {
      *out = size ? data[0] : '\0';
      return OK;
    }
    return TYPE_ERROR;
  }
  long long v;
  int s = to_signed(o, -128, 127, &v);
  if (failed(s)) return s;
  *out = static_cast<char>(v);
  return OK;
}

// A str is copied into storage and flagged NEW_OBJECT. For a _p_char object the result is its own
// pointer and storage stays untouched, so callers must not assume that the text is in storage.
int to_cstring(PyObject* o, std::string* storage, const char** out) {
  if (o == Py_None) {
    *out = nullptr;
    return OK;
  }
  if (PyUnicode_Check(o)) {
    const char* data;
    Py_ssize_t size;
    if (!utf8_of(o, &data, &size)) return TYPE_ERROR;
    storage->assign(data, static_cast<size_t>(size));
    *out = storage->c_str();
    return OK | NEW_OBJECT;
  }
  if (char_pointer(o, out)) return OK;
  return TYPE_ERROR;
}

int to_std_string(PyObject* o, std::string* storage, const std::string** out) {
  *out = nullptr;
  if (o == Py_None) return TYPE_ERROR;
  if (PyUnicode_Check(o)) {
    const char* data;
    Py_ssize_t size;
    if (!utf8_of(o, &data, &size)) return TYPE_ERROR;
    storage->assign(data, static_cast<size_t>(size));
    *out = storage;
    return OK | NEW_OBJECT;
  }
  const char* text = nullptr;
  if (char_pointer(o, &text)) {
    // A _p_char object holding null becomes an empty string here, whereas to_cstring passes the
    // null on.
    storage->assign(text ? text : "");
    *out = storage;
    return OK | NEW_OBJECT;
  }
  if (TypeDescriptor* type = std_string_type()) {
    void* p = nullptr;
    if (!failed(unwrap_pointer(o, &p, type, 0))) {
      *out = static_cast<const std::string*>(p);
      return OK;
    }
  }
  return ERROR;
}

int to_void_pointer(PyObject* o, void** out) {
  if (o == Py_None) {
    *out = nullptr;
    return OK;
  }
  // Any pointer object is accepted whatever its type, since the target is void*.
  PointerObject* po = find_pointer_object(o);
  if (!po) return TYPE_ERROR;
  *out = po->ptr;
  return OK;
}

bool text_bytes(PyObject* o, std::string* out) {
  if (PyBytes_Check(o)) {
    out->assign(PyBytes_AS_STRING(o));  // up to the first NUL
    return true;
  }
  if (PyUnicode_Check(o)) {
    const char* data = PyUnicode_AsUTF8(o);
    if (!data) return false;  // UnicodeEncodeError passes on
    out->assign(data);
    return true;
  }
  PyErr_SetString(PyExc_ValueError, "Input not of type str.");
  return false;
}

// Running the real conversion keeps this answer in step with what to_signed later does, and leaves
// no error set.
bool can_signed(PyObject* o, long long lo, long long hi) {
  long long v;
  return !failed(to_signed(o, lo, hi, &v));
}

bool can_unsigned(PyObject* o, unsigned long long hi) {
  unsigned long long v;
  return !failed(to_unsigned(o, hi, &v));
}

bool can_double(PyObject* o) {
  double v;
  return !failed(to_double(o, &v));
}

bool can_float(PyObject* o) {
  float v;
  return !failed(to_float(o, &v));
}

bool can_char(PyObject* o) {
  char v;
  return !failed(to_char(o, &v));
}

bool can_text(PyObject* o) {
  const char* p;
  // A str is accepted without trying to encode it, so one with a lone surrogate passes here and
  // still fails in to_cstring.
  return PyUnicode_Check(o) || char_pointer(o, &p);
}

bool can_argument_vector(PyObject* o) {
  if (!PyList_Check(o) && !PyTuple_Check(o)) return false;
  for (Py_ssize_t k = 0; k < PySequence_Fast_GET_SIZE(o); ++k) {
    PyObject* item = PySequence_Fast_GET_ITEM(o, k);
    // None is allowed as an item because Args::argument_vector turns it into a null entry.
    if (item != Py_None && !can_text(item)) return false;
  }
  return true;
}

bool can_pointer(PyObject* o, TypeDescriptor* type) {
  void* p;
  return !failed(unwrap_pointer(o, &p, type, 0));
}

bool can_void_pointer(PyObject* o) {
  return o == Py_None || find_pointer_object(o) != nullptr;
}

bool can_std_string(PyObject* o) {
  std::string storage;
  const std::string* out;
  return !failed(to_std_string(o, &storage, &out));
}

PyObject* from_bool(bool v) {
  PyObject* r = v ? Py_True : Py_False;
  Py_INCREF(r);
  return r;
}

PyObject* from_string(const char* s, size_t n) {
  // Text longer than INT_MAX is not decoded: it comes back as a _p_char object, or as None when
  // that type is not registered.
  if (n > static_cast<size_t>(INT_MAX)) {
    TypeDescriptor* type = char_pointer_type();
    if (type) return new_pointer_object(const_cast<char*>(s), type, 0);
    Py_RETURN_NONE;
  }
  // Bytes that are not valid UTF-8 become lone surrogates instead of raising: 0xFF turns into
  // U+DCFF.
  return PyUnicode_DecodeUTF8(s, static_cast<Py_ssize_t>(n), "surrogateescape");
}

PyObject* from_cstring(const char* s) {
  if (!s) Py_RETURN_NONE;
  return from_string(s, std::strlen(s));
}

// Unlike from_cstring, this raises on invalid UTF-8 and needs a non-null s.
PyObject* from_text_strict(const char* s) {
  return PyUnicode_DecodeUTF8(s, static_cast<Py_ssize_t>(std::strlen(s)), "strict");
}

PyObject* from_char(char c) {
  return PyUnicode_DecodeUTF8(&c, 1, "surrogateescape");
}

PyObject* none() {
  Py_RETURN_NONE;
}

// Takes over both references, on failure too. None followed by 5 gives 5, adding 6 gives [5, 6],
// and adding 7 gives [5, 6, 7].
PyObject* append_output(PyObject* result, PyObject* value) {
  if (!result) return value;  // propagate: value may carry its own error
  if (!value) {
    Py_DECREF(result);
    return nullptr;
  }
  if (result == Py_None) {
    Py_DECREF(result);
    return value;
  }
  if (!PyList_Check(result)) {
    PyObject* list = PyList_New(1);
    if (!list) {
      Py_DECREF(result);
      Py_DECREF(value);
      return nullptr;
    }
    PyList_SET_ITEM(list, 0, result);
    result = list;
  }
  int rc = PyList_Append(result, value);
  // PyList_Append takes its own reference, unlike PyList_SET_ITEM above, so this one is released
  // whether or not the append worked.
  Py_DECREF(value);
  if (rc < 0) {
    Py_DECREF(result);
    return nullptr;
  }
  return result;
}

}  // namespace pycorv::rt
