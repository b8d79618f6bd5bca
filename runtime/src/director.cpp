#include "pycorv/director.h"

namespace pycorv::rt {

thread_local int GilState::native_entries_ = 0;

namespace {

// Hands the pending error to sys.unraisablehook with "Exception ignored
// <where>" as its message and `object` (may be null) as its object.
void write_unraisable(const std::string& where, PyObject* object) {
#if PY_VERSION_HEX >= 0x030D0000
  PyObject* text = object ? PyUnicode_FromFormat("Exception ignored %s: %R", where.c_str(), object)
                          : PyUnicode_FromFormat("Exception ignored %s", where.c_str());
  if (text) {
    PyErr_FormatUnraisable("%U", text);
    Py_DECREF(text);
  } else {
    PyErr_WriteUnraisable(object);
  }
#else
  _PyErr_WriteUnraisableMsg(where.c_str(), object);
#endif
}

// An exception of a Python override called on a native thread reaches no
// Python code: the native caller gets only the director exception. It goes to
// sys.unraisablehook as well (printed by default), with the Python object and
// the method named, so that a failing handler is not silent.
void report_unraisable(PyObject* self, const char* method) {
  write_unraisable(std::string("in '") + method +
                       "' of an object called on a native thread (the native caller carried "
                       "on without it)",
                   self);
}

}  // namespace

DirectorException::DirectorException(PyObject* error, const char* head, const char* detail)
    : message_(head) {
  if (detail && *detail) {
    if (!message_.empty()) message_ += ' ';
    message_ += detail;
  }
  GilState gil;
  if (!PyErr_Occurred()) PyErr_SetString(error, message_.c_str());
}

Director::~Director() {
  if (disowned_) {
    GilState gil;
    Py_XDECREF(self_);
  }
  if (!owned_.empty()) {
    GilState gil;
    for (auto& item : owned_) Py_XDECREF(item.second);
  }
}

bool Director::swig_get_inner(const char*) const {
  return true;
}
void Director::swig_set_inner(const char*, bool) const {}

void Director::swig_disown() const {
  if (disowned_) return;
  disowned_ = true;
  Py_XINCREF(self_);
}

bool InnerCalls::get(const char* method) const {
  auto it = flags_.find(method);
  return it != flags_.end() && it->second;
}

void InnerCalls::set(const char* method, bool inner) {
  flags_[method] = inner;
}

DirectorCall::DirectorCall(const Director* director, const char* method,
                           const char* uninitialised_message)
    : director_(director), method_(method), uninitialised_(uninitialised_message) {}

DirectorCall::~DirectorCall() {
  // A thread ended by the exiting interpreter unwinds through here without
  // the lock; the references go with the process.
  if (!this_thread_holds_gil()) return;
  // Release order: result, method name, then the arguments last to first.
  Py_XDECREF(result_);
  Py_XDECREF(name_);
  for (int i = count_ - 1; i >= 0; --i) Py_XDECREF(args_[i]);
  Py_XDECREF(self_);  // may delete the director: nothing of it is touched after this
}

void DirectorCall::arg(PyObject* value) {
  if (count_ < 8) args_[count_++] = value;
}

PyObject* DirectorCall::call(const char* error_prefix) {
  for (int i = 0; i < count_; ++i) {
    if (!args_[i])
      throw DirectorMethodException(
          (std::string(error_prefix) + "argument conversion failed").c_str());
  }
  PyObject* self = director_->swig_get_self();
  if (!self) throw DirectorException(PyExc_RuntimeError, "", uninitialised_);
  if (director_->swig_is_released())
    throw DirectorException(PyExc_RuntimeError, "", "The Python object is being deleted.");
  Py_INCREF(self);
  self_ = self;
  name_ = PyUnicode_FromString(method_);
  if (!name_) throw DirectorMethodException(error_prefix);
  // Looked up by name at every call, so a subclass may change its methods.
  PyObject* method = PyObject_GetAttr(self, name_);
  if (method) {
    PyObject* tuple = PyTuple_New(count_);
    if (tuple) {
      for (int i = 0; i < count_; ++i) {
        Py_INCREF(args_[i]);
        PyTuple_SET_ITEM(tuple, i, args_[i]);
      }
      result_ = PyObject_Call(method, tuple, nullptr);
      Py_DECREF(tuple);
    }
    Py_DECREF(method);
  }
  if (!result_ && PyErr_Occurred()) {
    PyObject *type, *value, *traceback;
    if (GilState::on_native_thread()) {
      // Reported first (that clears the error), then restored for the
      // message below, which is built as on any other thread.
      PyErr_Fetch(&type, &value, &traceback);
      PyErr_NormalizeException(&type, &value, &traceback);
      if (traceback) PyException_SetTraceback(value, traceback);
      Py_XINCREF(type);
      Py_XINCREF(value);
      Py_XINCREF(traceback);
      PyErr_Restore(type, value, traceback);
      report_unraisable(self, method_);
      PyErr_Restore(type, value, traceback);
    }
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string detail = error_prefix;
    PyObject* type_name = type ? PyObject_GetAttrString(type, "__name__") : nullptr;
    if (type_name) {
      const char* text = PyUnicode_AsUTF8(type_name);
      if (text) detail += text;
      Py_DECREF(type_name);
    }
    if (value) {
      PyObject* text = PyObject_Str(value);
      const char* utf8 = text ? PyUnicode_AsUTF8(text) : nullptr;
      if (utf8) {
        detail += ": ";
        detail += utf8;
      }
      Py_XDECREF(text);
    }
    PyErr_Clear();
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    throw DirectorMethodException(detail.c_str());
  }
  return result_;
}

void report_absorbed_error() {
  write_unraisable("in a Python callback whose failure the native caller absorbed", nullptr);
}

void output_mismatch(int status, const char* type) {
  std::string detail = "in output value of type '";
  detail += type;
  detail += "'";
  throw DirectorTypeMismatchException(exception_for(status == ERROR ? TYPE_ERROR : status),
                                      detail.c_str());
}

}  // namespace pycorv::rt
