// Directors: native subclasses of SDK classes whose virtual functions call the
// methods of a Python object, on whatever thread the SDK uses.
#pragma once

#include <exception>
#include <map>
#include <string>

#include "pycorv/runtime.h"

namespace pycorv::rt {

// Holds the interpreter lock for a scope, from any thread. When the
// interpreter exits while the scope runs Python code, the thread is ended by a
// forced unwind out of that code, without the lock: nothing is released then.
class GilState {
 public:
  GilState() : native_(PyGILState_GetThisThreadState() == nullptr), state_(PyGILState_Ensure()) {
    if (native_) ++native_entries_;
  }
  ~GilState() {
    if (native_) --native_entries_;
    if (this_thread_holds_gil()) PyGILState_Release(state_);
  }
  GilState(const GilState&) = delete;
  GilState& operator=(const GilState&) = delete;

  // Whether this thread came into Python from native code alone (a thread
  // the interpreter did not start): no Python caller on it can receive an
  // error raised here.
  static bool on_native_thread() { return native_entries_ > 0; }

 private:
  bool native_;
  PyGILState_STATE state_;
  static thread_local int native_entries_;
};

// Carries a Python error back through native code. Constructing one sets the
// Python error (unless one is already pending) under the interpreter lock.
class DirectorException : public std::exception {
 public:
  DirectorException(PyObject* error, const char* head, const char* detail = "");
  const char* what() const noexcept override { return message_.c_str(); }

 protected:
  std::string message_;
};

// The Python error already set on this thread (a signal handler raised while
// a wrapper waited), carried back through native code to the wrapper, which
// returns failure with it.
class PythonErrorPending : public DirectorException {
 public:
  PythonErrorPending() : DirectorException(PyExc_RuntimeError, "Python error") {}
};

class DirectorTypeMismatchException : public DirectorException {
 public:
  DirectorTypeMismatchException(PyObject* error, const char* detail)
      : DirectorException(error, "SWIG director type mismatch", detail) {}
};

class DirectorMethodException : public DirectorException {
 public:
  explicit DirectorMethodException(const char* detail)
      : DirectorException(PyExc_RuntimeError, "SWIG director method error.", detail) {}
};

class DirectorPureVirtualException : public DirectorException {
 public:
  explicit DirectorPureVirtualException(const char* detail)
      : DirectorException(PyExc_RuntimeError, "SWIG director pure virtual method called", detail) {}
};

// The common base of every director. The Python object is borrowed while
// Python owns the director and held strongly once the native side took it
// over (disowned).
class Director {
 public:
  explicit Director(PyObject* self) : self_(self) {}
  virtual ~Director();
  // Whether the director is inside its own Python call of `method`.
  virtual bool swig_get_inner(const char* method) const;
  virtual void swig_set_inner(const char* method, bool inner) const;

  PyObject* swig_get_self() const { return self_; }
  // Set (under the interpreter lock) when Python deletes the director: from
  // then on its overrides no longer reach the dying Python object.
  void swig_release() { released_ = true; }
  bool swig_is_released() const { return released_; }
  // Called with the interpreter lock held.
  void swig_disown() const;

 private:
  PyObject* self_;
  mutable bool disowned_ = false;
  bool released_ = false;
  std::map<void*, PyObject*> owned_;
};

// Inner-call table of the directors whose overridable methods are protected.
class InnerCalls {
 public:
  bool get(const char* method) const;
  void set(const char* method, bool inner);

 private:
  std::map<std::string, bool> flags_;
};

// The Python side of one override: calls `method` on the director's object
// with `args` (stolen; released last to first) under the interpreter lock the
// caller holds. Returns the result (a new reference) or throws.
class DirectorCall {
 public:
  DirectorCall(const Director* director, const char* method, const char* uninitialised_message);
  ~DirectorCall();
  // Adds an argument (stolen); a null argument makes call() throw.
  void arg(PyObject* value);
  PyObject* call(const char* error_prefix);

 private:
  const Director* director_;
  const char* method_;
  const char* uninitialised_;
  PyObject* args_[8] = {};
  int count_ = 0;
  PyObject* name_ = nullptr;
  PyObject* result_ = nullptr;
  // The Python object, held for the whole override: the method's last
  // reference may be the object's, and dropping it could delete the director
  // while the override still runs. Released last, in the destructor.
  PyObject* self_ = nullptr;
};

// A native call that returned normally while a Python error is pending: a
// Python callback on this thread failed and the native code carried on.
// The error goes to sys.unraisablehook (and is cleared), so the call's result
// can be returned.
void report_absorbed_error();

// Converts a Python result to a native value, throwing the type-mismatch
// exception with "in output value of type '<type>'".
void output_mismatch(int status, const char* type);

// Body of every disown_<Class> wrapper.
template <class T>
PyObject* disown_director(PyObject* args, const char* name, TypeDescriptor* type,
                          const char* type_text) {
  Args a(name, args, 1);
  T* object = nullptr;
  if (!a || !a.pointer(0, type, &object, type_text)) return nullptr;
  if (auto* director = dynamic_cast<Director*>(object)) director->swig_disown();
  Py_RETURN_NONE;
}

}  // namespace pycorv::rt
