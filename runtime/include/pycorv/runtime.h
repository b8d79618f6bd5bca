// The binding runtime: everything a generated wrapper needs that is not about
// cameras. Shared records with a fixed binary layout (other extension modules
// built on this runtime read them directly), pointer objects, value
// conversion, argument unpacking and error reporting, and module start-up.
//
// Every extension module links its own copy of this runtime (built with hidden
// visibility); modules meet only through the interpreter-wide type registry.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pycorv::rt {

// ---------------------------------------------------------------------------
// Shared records. Field order and widths are a binary contract.
// ---------------------------------------------------------------------------
struct TypeDescriptor;
using ConverterFn = void* (*)(void*, int*);
using DynamicCastFn = TypeDescriptor* (*)(void**);

struct CastEntry {
  TypeDescriptor* type;   // the source type this entry accepts
  ConverterFn converter;  // null: the descriptor's own entry
  CastEntry* next;
  CastEntry* prev;
};

struct TypeDescriptor {
  const char* name;     // mangled name, the registry key
  const char* str;      // readable names separated by '|', or null
  DynamicCastFn dcast;  // unused, always null
  CastEntry* cast;      // head of the cast list
  void* clientdata;     // ClientData of the registered proxy class
  int owndata;          // 1 when clientdata was made by a runtime
};

struct TypeTable {
  TypeDescriptor** types;  // filled at initialisation, null-terminated
  size_t size;
  TypeTable* next;  // ring of all tables sharing the registry
  TypeDescriptor** type_initial;
  CastEntry** cast_initial;
  void* clientdata;  // reserved
};

struct ClientData {
  PyObject* klass;
  PyObject* newraw;
  PyObject* newargs;
  PyObject* destroy;
  int delargs;       // 1: call destroy through the interpreter
  int implicitconv;  // always 0
  PyTypeObject* pytype;
};

struct PointerObject {
  PyObject_HEAD void* ptr;
  TypeDescriptor* ty;
  int own;
  PyObject* next;
};

// ---------------------------------------------------------------------------
// Type registry (registry.cpp)
// ---------------------------------------------------------------------------
inline constexpr const char* kRegistryCapsuleName = "swig_runtime_data4.type_pointer_capsule";

// Links this module's table into the interpreter-wide registry and fills its
// descriptor array and cast lists. Called once from module start-up.
void init_type_table(TypeTable* table, TypeDescriptor** initial, CastEntry** casts);
TypeDescriptor* find_type(const char* name);
CastEntry* find_cast(const char* source_name, TypeDescriptor* target);
inline void* cast_pointer(CastEntry* entry, void* ptr) {
  if (!entry || !entry->converter) return ptr;
  int new_memory = 0;
  return entry->converter(ptr, &new_memory);
}
const char* display_name(const TypeDescriptor* type);
TypeTable* module_table();
// True once the interpreter tore the registry down at exit: objects still
// alive then can no longer reach their class's destroy function.
bool registry_destroyed();

// ---------------------------------------------------------------------------
// Pointer objects (pointer.cpp)
// ---------------------------------------------------------------------------
enum : int { WRAP_OWN = 1, WRAP_NO_PROXY = 2 };
enum : int { UNWRAP_DISOWN = 1 };

PyTypeObject* pointer_type();
bool is_pointer_object(PyObject* obj);
PyObject* new_pointer_object(void* ptr, TypeDescriptor* type, int own);
PyObject* wrap_pointer(void* ptr, TypeDescriptor* type, int flags);
PointerObject* find_pointer_object(PyObject* obj);
int unwrap_pointer(PyObject* obj, void** out, TypeDescriptor* type, int flags);
// What a destructor wrapper (delete_<Class>) may delete: the native object of
// a pointer object that owns it. On success the object's pointer objects are
// disowned and read as null from then on, so later use is an argument error
// instead of a use of freed memory; None gives null. An object Python does
// not own (a member of another object, a node, one deleted already) is
// refused with ValueError. Sets the Python error itself.
bool take_for_deletion(PyObject* obj, void** out, TypeDescriptor* type, const char* function,
                       const char* type_text);
PyObject* this_name();
// A member object or member reference handed out by a data-member getter
// points into `owner` (or into what it keeps alive): the result proxy holds
// owner, so dropping owner first cannot leave it pointing at freed memory.
// For owner types with a registered hold (set_owner_hold) it holds that hold
// instead of owner. A bare pointer object has no attributes and holds
// nothing; None (a feature missing from the device) holds nothing either.
// Passes `result` (a new reference, or null) through.
PyObject* tie_to_owner(PyObject* result, PyObject* owner);
// Makes a hold from the native object of an owner: it keeps alive what the
// owner's members point into, without being the owner itself (a library that
// counts its users may look past it). Registered before the module starts,
// by the mangled name of the owner's pointer type (as in TypeDescriptor::name).
using OwnerHold = std::shared_ptr<void> (*)(void* owner);
void set_owner_hold(const char* type_name, OwnerHold hold);
// What a smart pointer points to (its arrow, get()) lives as long as some
// copy of the smart pointer: the result holds the hold registered for owner's
// type or, when there is none, copy(self) (a copy of the smart pointer self),
// so the target stays valid after owner is dropped, deleted or reset. The copy
// is made only when it is needed.
PyObject* tie_to_pointee(PyObject* result, PyObject* owner, OwnerHold copy, void* self);
// Frees an owned value of a type that has no proxy class and so no destroy
// function (an iterator, a handle). Registered at module start-up, before
// any object exists; deallocation uses it when no destroy function is there.
using ValueDeleter = void (*)(void*);
void set_value_deleter(TypeDescriptor* type, ValueDeleter deleter);
// Body of every <Class>_swigregister wrapper.
PyObject* register_class(PyObject* args, TypeDescriptor* type);
// SWIG_PyInstanceMethod_New: METH_O, returns an instance-method object.
PyObject* instance_method_new(PyObject* module, PyObject* func);

// ---------------------------------------------------------------------------
// Conversion status and value conversion (convert.cpp)
// ---------------------------------------------------------------------------
enum Status : int {
  OK = 0,
  ERROR = -1,
  IO_ERROR = -2,
  RUNTIME_ERROR = -3,
  INDEX_ERROR = -4,
  TYPE_ERROR = -5,
  DIVISION_BY_ZERO = -6,
  OVERFLOW_ERROR = -7,
  SYNTAX_ERROR = -8,
  VALUE_ERROR = -9,
  SYSTEM_ERROR = -10,
  ATTRIBUTE_ERROR = -11,
  MEMORY_ERROR = -12,
};
inline constexpr int NEW_OBJECT = 0x200;
inline bool failed(int status) {
  return status < 0;
}
PyObject* exception_for(int status);

int to_bool(PyObject* o, bool* out);
int to_signed(PyObject* o, long long lo, long long hi, long long* out);
int to_unsigned(PyObject* o, unsigned long long hi, unsigned long long* out);
int to_double(PyObject* o, double* out);
int to_float(PyObject* o, float* out);
int to_char(PyObject* o, char* out);
// `char const *`: a str (copied into `storage`, NEW_OBJECT), a _p_char
// pointer object, or None.
int to_cstring(PyObject* o, std::string* storage, const char** out);
// `std::string`: a str (full length, into `storage`, NEW_OBJECT), a _p_char
// object (copied), or an std::string pointer object (used directly).
int to_std_string(PyObject* o, std::string* storage, const std::string** out);
int to_void_pointer(PyObject* o, void** out);
// Text form (bytes or str up to the first NUL) used by the GenICam string
// parameters; false with ValueError "Input not of type str." set.
bool text_bytes(PyObject* o, std::string* out);

// Overload checks: would the argument convert?
inline bool is_int(PyObject* o) {
  return PyLong_Check(o);
}
bool can_signed(PyObject* o, long long lo, long long hi);
bool can_unsigned(PyObject* o, unsigned long long hi);
inline bool can_bool(PyObject* o) {
  return PyBool_Check(o);
}
bool can_double(PyObject* o);
bool can_float(PyObject* o);
bool can_char(PyObject* o);
bool can_text(PyObject* o);  // str or _p_char pointer object
bool can_pointer(PyObject* o, TypeDescriptor* type);
bool can_void_pointer(PyObject* o);
bool can_std_string(PyObject* o);
// A console argument vector: a list or tuple of str, _p_char objects and None.
bool can_argument_vector(PyObject* o);

PyObject* from_bool(bool v);
inline PyObject* from_signed(long long v) {
  return PyLong_FromLongLong(v);
}
inline PyObject* from_unsigned(unsigned long long v) {
  return PyLong_FromUnsignedLongLong(v);
}
inline PyObject* from_double(double v) {
  return PyFloat_FromDouble(v);
}
PyObject* from_cstring(const char* s);
PyObject* from_string(const char* s, size_t n);  // surrogateescape
PyObject* from_text_strict(const char* s);       // strict UTF-8 up to NUL
PyObject* from_char(char c);
PyObject* none();
// Output parameters are appended to the result (see the call protocol).
PyObject* append_output(PyObject* result, PyObject* value);

// ---------------------------------------------------------------------------
// Call protocol (call.cpp)
// ---------------------------------------------------------------------------
// Sets the error for argument `argno` under the interpreter lock state.
void report_argument_error(int status, const char* message);
void argument_error(int status, const char* function, int argno, const char* type);
void null_reference_error(const char* function, int argno, const char* type);
void null_variable_error(const char* member, const char* type);
// "Wrong number or type of arguments ..." (NotImplementedError); returns null.
PyObject* no_matching_form(const char* function, const char* prototypes);
// Overloaded comparison operators answer NotImplemented instead.
PyObject* not_implemented();
// Raises CorvexException with the class attributes set.
void raise_sdk_error(long code, const char* message, const char* full_message, const char* what);
PyObject* exception_class();
void set_exception_class(PyObject* cls);

// Argument tuple of one wrapper form. Unpacks like PyArg_UnpackTuple with
// `count` as minimum and maximum, converts arguments on demand and owns the
// temporaries it made (text copies) until the wrapper returns.
class Args {
 public:
  Args(const char* function, PyObject* args, int count);
  explicit operator bool() const { return ok_; }
  PyObject* operator[](int i) const { return items_[i]; }
  const char* function() const { return function_; }

  // Wrapped pointer parameter; None gives null.
  template <class T>
  bool pointer(int i, TypeDescriptor* type, T** out, const char* type_text, int flags = 0) {
    void* p = nullptr;
    if (flags & UNWRAP_DISOWN) {  // only destructors disown their argument
      if (!take_for_deletion(items_[i], &p, type, function_, type_text)) return false;
      *out = static_cast<T*>(p);
      return true;
    }
    int s = unwrap_pointer(items_[i], &p, type, flags);
    if (failed(s)) return fail(s, i, type_text);
    *out = static_cast<T*>(p);
    return true;
  }
  // `self` and by-value/reference parameters refuse None.
  template <class T>
  bool self(int i, TypeDescriptor* type, T** out, const char* type_text, int flags = 0) {
    if (!pointer(i, type, out, type_text, flags)) return false;
    if (!*out) return fail(TYPE_ERROR, i, type_text);
    return true;
  }
  template <class T>
  bool reference(int i, TypeDescriptor* type, T** out, const char* type_text, int flags = 0) {
    if (!pointer(i, type, out, type_text, flags)) return false;
    if (!*out) return null_reference(i, type_text);
    return true;
  }

  bool boolean(int i, bool* out, const char* type_text);
  template <class T>
  bool signed_int(int i, T* out, long long lo, long long hi, const char* type_text) {
    long long v;
    int s = to_signed(items_[i], lo, hi, &v);
    if (failed(s)) return fail(s, i, type_text);
    *out = static_cast<T>(v);
    return true;
  }
  template <class T>
  bool unsigned_int(int i, T* out, unsigned long long hi, const char* type_text) {
    unsigned long long v;
    int s = to_unsigned(items_[i], hi, &v);
    if (failed(s)) return fail(s, i, type_text);
    *out = static_cast<T>(v);
    return true;
  }
  bool real(int i, double* out, const char* type_text);
  bool real(int i, float* out, const char* type_text);
  bool character(int i, char* out, const char* type_text);
  bool cstring(int i, const char** out, const char* type_text);
  bool std_string(int i, const std::string** out, const char* type_text, bool reference);
  bool void_pointer(int i, void** out, const char* type_text);
  // Text form of a GenICam string parameter: bytes, or str up to the first NUL.
  bool text(int i, std::string* out);
  // A console argument pair (count, vector) from one list or tuple: each str
  // (UTF-8) or _p_char text is copied, None stays a null entry, and a null
  // entry ends the vector. The copies live as long as this object.
  bool argument_vector(int i, size_t* count, char*** out, const char* type_text);

  bool fail(int status, int i, const char* type_text);
  bool null_reference(int i, const char* type_text);

 private:
  std::string* new_storage();

  const char* function_;
  bool ok_ = false;
  PyObject* items_[16] = {};
  std::vector<std::unique_ptr<std::string>> storage_;
  std::vector<std::unique_ptr<std::vector<char*>>> vectors_;
};

// What a hand-written wrapper body is told about the wrapper it stands for.
struct BodyContext {
  const char* function;       // the flat name, for messages
  TypeDescriptor* self_type;  // descriptor of `self`, or null for free functions
  const char* self_text;      // `self`'s type as messages show it
};

// Whether this thread holds the interpreter lock. False while a thread is
// being ended by the interpreter at exit (it unwinds from an attempt to take
// the lock): RAII guards then must not touch Python.
inline bool this_thread_holds_gil() {
  return PyGILState_Check() != 0;
}

// Releases the interpreter lock for the duration of a native call; its
// destructor takes the lock back even when the call throws. Taking it back
// after the interpreter began to exit ends the thread by a forced unwind, which
// must leave this destructor: hence noexcept(false).
class GilRelease {
 public:
  GilRelease() : state_(PyEval_SaveThread()) {}
  ~GilRelease() noexcept(false) {
    if (state_) PyEval_RestoreThread(state_);
  }
  GilRelease(const GilRelease&) = delete;
  GilRelease& operator=(const GilRelease&) = delete;

 private:
  PyThreadState* state_;
};

// ---------------------------------------------------------------------------
// Module start-up (module.cpp)
// ---------------------------------------------------------------------------
// NumPy C interface, imported as the module start-up requires; false with
// ImportError set (after printing the reason) when NumPy cannot be used.
bool import_numpy();
void** numpy_api();

struct LinkVariable;
using VarGetter = PyObject* (*)();
using VarSetter = int (*)(PyObject*);
PyObject* varlink_instance();
void varlink_add(PyObject* link, const char* name, VarGetter get, VarSetter set);
// Setter body of a read-only variable.
int readonly_variable(const char* message);

enum class ConstantKind : unsigned char { Integer, Text, Hook };
struct ConstantDef {
  const char* name;
  ConstantKind kind;
  long value;
  const char* text;
  void (*hook)(PyObject* dict);
};
void install_constants(PyObject* dict, const ConstantDef* defs, size_t count);
// Creates CorvexException with its class attributes and stores it in `dict`.
void create_exception_class(PyObject* dict, const char* qualified_name);
void enable_threads();

}  // namespace pycorv::rt
