// Pointer objects: the Python objects that carry one native pointer, its type
// descriptor, its ownership flag and the next object of its this-chain.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pycorv/runtime.h"

namespace pycorv::rt {
namespace {

// Marks the temporary pointer object that deallocation hands to a destroy
// function. It does not own the native object, the dying object did, yet
// delete_ must accept it. The mark lives in the object itself because the
// pointer type, and so deallocation, may belong to another module's copy of
// this runtime than the destroy function that checks it.
constexpr int kHandedOver = 0x40;

// Deleters of the module's owned values without a class (set_value_deleter).
std::vector<std::pair<TypeDescriptor*, ValueDeleter>>& value_deleters() {
  static std::vector<std::pair<TypeDescriptor*, ValueDeleter>> deleters;
  return deleters;
}

ValueDeleter value_deleter_of(TypeDescriptor* type) {
  for (const auto& [described, deleter] : value_deleters())
    if (described == type) return deleter;
  return nullptr;
}

PyObject* pointer_repr(PyObject* self) {
  auto* po = reinterpret_cast<PointerObject*>(self);
  const char* name = po->ty ? display_name(po->ty) : nullptr;
  PyObject* repr =
      PyUnicode_FromFormat("<Swig Object of type '%s' at %p>", name ? name : "unknown", self);
  if (repr && po->next) {
    PyObject* tail = PyObject_Repr(po->next);
    if (!tail) {
      Py_DECREF(repr);
      return nullptr;
    }
    PyObject* joined = PyUnicode_Concat(repr, tail);
    Py_DECREF(tail);
    Py_DECREF(repr);
    repr = joined;
  }
  return repr;
}

PyObject* pointer_repr_method(PyObject* self, PyObject*) {
  return pointer_repr(self);
}

void pointer_dealloc(PyObject* self) {
  auto* po = reinterpret_cast<PointerObject*>(self);
  PyObject* next = po->next;
  if (po->own == WRAP_OWN) {
    auto* data = po->ty ? static_cast<ClientData*>(po->ty->clientdata) : nullptr;
    if (data && data->destroy) {
      PyObject *type, *value, *traceback;
      PyErr_Fetch(&type, &value, &traceback);
      PyObject* result = nullptr;
      if (data->delargs) {
        PyObject* temporary = new_pointer_object(po->ptr, po->ty, 0);
        if (temporary) {
          auto* handed_over = reinterpret_cast<PointerObject*>(temporary);
          handed_over->own = kHandedOver;
          result = PyObject_CallFunctionObjArgs(data->destroy, temporary, nullptr);
          handed_over->own = 0;  // its own deallocation must not destroy again
          Py_DECREF(temporary);
        }
      } else {
        PyCFunction method = PyCFunction_GET_FUNCTION(data->destroy);
        PyObject* method_self = PyCFunction_GET_SELF(data->destroy);
        result = method(method_self, self);
      }
      if (!result) PyErr_WriteUnraisable(data->destroy);
      PyErr_Restore(type, value, traceback);
      Py_XDECREF(result);
    } else if (ValueDeleter deleter = po->ty ? value_deleter_of(po->ty) : nullptr) {
      deleter(po->ptr);
    } else if (!registry_destroyed()) {
      const char* name = po->ty ? display_name(po->ty) : nullptr;
      std::printf("swig/python detected a memory leak of type '%s', no destructor found.\n",
                  name ? name : "unknown");
      std::fflush(stdout);
    }
  }
  Py_XDECREF(next);
  PyObject_Free(self);
}

PyObject* pointer_richcompare(PyObject* a, PyObject* b, int op) {
  if ((op != Py_EQ && op != Py_NE) || !is_pointer_object(b)) Py_RETURN_NOTIMPLEMENTED;
  bool same = reinterpret_cast<PointerObject*>(a)->ptr == reinterpret_cast<PointerObject*>(b)->ptr;
  return from_bool(op == Py_EQ ? same : !same);
}

PyObject* pointer_int(PyObject* self) {
  return PyLong_FromVoidPtr(reinterpret_cast<PointerObject*>(self)->ptr);
}

PyObject* pointer_disown(PyObject* self, PyObject*) {
  reinterpret_cast<PointerObject*>(self)->own = 0;
  Py_RETURN_NONE;
}

PyObject* pointer_acquire(PyObject* self, PyObject*) {
  reinterpret_cast<PointerObject*>(self)->own = WRAP_OWN;
  Py_RETURN_NONE;
}

PyObject* pointer_own(PyObject* self, PyObject* args) {
  PyObject* value = nullptr;
  if (!PyArg_UnpackTuple(args, "own", 0, 1, &value)) return nullptr;
  auto* po = reinterpret_cast<PointerObject*>(self);
  PyObject* before = from_bool(po->own == WRAP_OWN);
  if (value) {
    int truth = PyObject_IsTrue(value);
    if (truth < 0) {
      Py_DECREF(before);
      return nullptr;
    }
    po->own = truth ? WRAP_OWN : 0;
  }
  return before;
}

PyObject* pointer_append(PyObject* self, PyObject* next) {
  if (!is_pointer_object(next)) {
    PyErr_SetString(PyExc_TypeError, "Attempt to append a non SwigPyObject");
    return nullptr;
  }
  auto* po = reinterpret_cast<PointerObject*>(self);
  Py_INCREF(next);
  Py_XSETREF(po->next, next);
  Py_RETURN_NONE;
}

PyObject* pointer_next(PyObject* self, PyObject*) {
  auto* po = reinterpret_cast<PointerObject*>(self);
  if (po->next) {
    Py_INCREF(po->next);
    return po->next;
  }
  Py_RETURN_NONE;
}

PyMethodDef pointer_methods[] = {
    {"disown", pointer_disown, METH_NOARGS, "releases ownership of the pointer"},
    {"acquire", pointer_acquire, METH_NOARGS, "acquires ownership of the pointer"},
    {"own", pointer_own, METH_VARARGS, "returns/sets ownership of the pointer"},
    {"append", pointer_append, METH_O, "appends another 'this' object"},
    {"next", pointer_next, METH_NOARGS, "returns the next 'this' object"},
    {"__repr__", pointer_repr_method, METH_NOARGS, "returns object representation"},
    {nullptr, nullptr, 0, nullptr},
};

PyNumberMethods pointer_number = [] {
  PyNumberMethods n{};
  n.nb_int = pointer_int;
  return n;
}();

PyTypeObject make_pointer_type() {
  PyTypeObject t{PyVarObject_HEAD_INIT(nullptr, 0)};
  t.tp_name = "SwigPyObject";
  t.tp_basicsize = sizeof(PointerObject);
  t.tp_dealloc = pointer_dealloc;
  t.tp_repr = pointer_repr;
  t.tp_as_number = &pointer_number;
  t.tp_hash = PyObject_HashNotImplemented;
  t.tp_str = pointer_repr;
  t.tp_getattro = PyObject_GenericGetAttr;
  t.tp_flags = Py_TPFLAGS_DEFAULT;
  t.tp_doc = "Swig object carries a C/C++ instance pointer";
  t.tp_richcompare = pointer_richcompare;
  t.tp_methods = pointer_methods;
  return t;
}

PyTypeObject g_pointer_type = make_pointer_type();
bool g_pointer_type_ready = false;

}  // namespace

PyTypeObject* pointer_type() {
  if (!g_pointer_type_ready) {
    if (PyType_Ready(&g_pointer_type) < 0) return nullptr;
    g_pointer_type_ready = true;
  }
  return &g_pointer_type;
}

bool is_pointer_object(PyObject* obj) {
  PyTypeObject* type = Py_TYPE(obj);
  // Another module's pointer type shares the name; a type whose instances
  // have a dictionary (every proxy class) is never one, which spares the
  // name comparison on the common path.
  return type == &g_pointer_type ||
         (type->tp_dictoffset == 0 && std::strcmp(type->tp_name, "SwigPyObject") == 0);
}

namespace {

std::vector<std::pair<std::string, OwnerHold>>& owner_holds() {
  static std::vector<std::pair<std::string, OwnerHold>> holds;
  return holds;
}

constexpr const char* kOwnerHoldName = "pycorv.owner_hold";

void free_owner_hold(PyObject* capsule) {
  std::unique_ptr<std::shared_ptr<void>> hold(
      static_cast<std::shared_ptr<void>*>(PyCapsule_GetPointer(capsule, kOwnerHoldName)));
  if (!hold) return;
  // The last hold may end the held object, which can take long (a camera
  // stops its streams): like delete_, without the interpreter lock.
  GilRelease released;
  hold.reset();
}

// A capsule owning the hold make_hold gives for ptr; null with an error set
// when it cannot be made, null without one when make_hold gives no hold.
PyObject* keeper_from(OwnerHold make_hold, void* ptr) {
  std::unique_ptr<std::shared_ptr<void>> kept;
  try {
    kept = std::make_unique<std::shared_ptr<void>>(make_hold(ptr));
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
    return nullptr;
  }
  if (!*kept) return nullptr;
  PyObject* capsule = PyCapsule_New(kept.get(), kOwnerHoldName, free_owner_hold);
  if (capsule) kept.release();  // the capsule owns it now
  return capsule;
}

// Sets result._owner to the hold registered for owner's type or, when there
// is none, to what fallback() gives (a new reference). Passes result through,
// or drops it and gives null with an error set.
template <class Fallback>
PyObject* tie(PyObject* result, PyObject* owner, Fallback fallback) {
  PyObject* keeper = nullptr;
  PointerObject* po = find_pointer_object(owner);
  if (po && po->ptr && po->ty) {
    for (const auto& [name, make_hold] : owner_holds()) {
      if (name == po->ty->name) {
        keeper = keeper_from(make_hold, po->ptr);
        break;
      }
    }
  }
  if (!keeper && !PyErr_Occurred()) keeper = fallback();
  const bool done = keeper && PyObject_SetAttrString(result, "_owner", keeper) == 0;
  Py_XDECREF(keeper);
  if (done) return result;
  Py_DECREF(result);
  return nullptr;
}

}  // namespace

PyObject* tie_to_owner(PyObject* result, PyObject* owner) {
  if (!result || result == Py_None || !owner || owner == Py_None || is_pointer_object(result))
    return result;
  return tie(result, owner, [owner] {
    Py_INCREF(owner);
    return owner;
  });
}

PyObject* tie_to_pointee(PyObject* result, PyObject* owner, OwnerHold copy, void* self) {
  if (!result || result == Py_None || is_pointer_object(result)) return result;
  return tie(result, owner, [&] { return keeper_from(copy, self); });
}

void set_owner_hold(const char* type_name, OwnerHold hold) {
  owner_holds().emplace_back(type_name, hold);
}

void set_value_deleter(TypeDescriptor* type, ValueDeleter deleter) {
  if (!value_deleter_of(type)) value_deleters().emplace_back(type, deleter);
}

PyObject* new_pointer_object(void* ptr, TypeDescriptor* type, int own) {
  PyTypeObject* pt = pointer_type();
  if (!pt) return nullptr;
  PointerObject* po = PyObject_New(PointerObject, pt);
  if (!po) return nullptr;
  po->ptr = ptr;
  po->ty = type;
  po->own = own;
  po->next = nullptr;
  return reinterpret_cast<PyObject*>(po);
}

PyObject* wrap_pointer(void* ptr, TypeDescriptor* type, int flags) {
  if (!ptr) Py_RETURN_NONE;
  PyObject* pointer = new_pointer_object(ptr, type, (flags & WRAP_OWN) ? WRAP_OWN : 0);
  if (!pointer) return nullptr;
  auto* data = type ? static_cast<ClientData*>(type->clientdata) : nullptr;
  if (!data || (flags & WRAP_NO_PROXY)) return pointer;

  PyObject* instance = nullptr;
  if (data->newraw) {
    instance = PyObject_Call(data->newraw, data->newargs, nullptr);
  } else {
    auto* cls = reinterpret_cast<PyTypeObject*>(data->newargs);
    PyObject* empty = PyTuple_New(0);
    instance = empty ? cls->tp_new(cls, empty, nullptr) : nullptr;
    Py_XDECREF(empty);
#if PY_VERSION_HEX < 0x030C0000
    // Drop cached attribute lookups of the class. Python 3.12 caps the number
    // of cache versions per class, so there this would disable caching.
    if (instance) Py_TYPE(instance)->tp_flags &= ~Py_TPFLAGS_VALID_VERSION_TAG;
#endif
  }
  if (instance && PyObject_SetAttr(instance, this_name(), pointer) < 0) Py_CLEAR(instance);
  Py_DECREF(pointer);
  return instance;
}

PointerObject* find_pointer_object(PyObject* obj) {
  for (int depth = 0; obj && depth < 64; ++depth) {
    if (is_pointer_object(obj)) return reinterpret_cast<PointerObject*>(obj);
    // Fast path: a proxy keeps `this` in its instance dictionary.
    if (PyObject** dict = _PyObject_GetDictPtr(obj); dict && *dict) {
      if (PyObject* value = PyDict_GetItemWithError(*dict, this_name())) {
        obj = value;  // borrowed from the dictionary
        continue;
      }
      if (PyErr_Occurred()) PyErr_Clear();
    }
    PyObject* value = PyObject_GetAttr(obj, this_name());
    if (!value) {
      PyErr_Clear();
      return nullptr;
    }
    // Borrowed: the object that holds `this` keeps it alive.
    Py_DECREF(value);
    obj = value;
  }
  return nullptr;
}

namespace {

// The pointer object of obj's this-chain that converts to `type`, with the
// converted address in *out; null when none does.
PointerObject* matching_pointer(PyObject* obj, void** out, TypeDescriptor* type) {
  for (PointerObject* po = find_pointer_object(obj); po;
       po = po->next ? reinterpret_cast<PointerObject*>(po->next) : nullptr) {
    if (po->ty == type) {
      *out = po->ptr;
      return po;
    }
    if (po->ty) {
      if (CastEntry* entry = find_cast(po->ty->name, type)) {
        *out = cast_pointer(entry, po->ptr);
        return po;
      }
    }
  }
  return nullptr;
}

}  // namespace

int unwrap_pointer(PyObject* obj, void** out, TypeDescriptor* type, int flags) {
  if (!obj) return ERROR;
  if (obj == Py_None) {
    *out = nullptr;
    return OK;
  }
  PointerObject* po = matching_pointer(obj, out, type);
  if (!po) return ERROR;
  if (flags & UNWRAP_DISOWN) po->own = 0;
  return OK;
}

bool take_for_deletion(PyObject* obj, void** out, TypeDescriptor* type, const char* function,
                       const char* type_text) {
  if (obj == Py_None) {
    *out = nullptr;
    return true;
  }
  PointerObject* po = obj ? matching_pointer(obj, out, type) : nullptr;
  if (!po) {
    argument_error(TYPE_ERROR, function, 1, type_text);
    return false;
  }
  if (po->own != WRAP_OWN && po->own != kHandedOver) {
    PyErr_Format(PyExc_ValueError,
                 po->ptr
                     ? "in method '%s', argument 1 of type '%s': the object is not owned by "
                       "Python (it belongs to another object) and cannot be deleted"
                     : "in method '%s', argument 1 of type '%s': the object was deleted already",
                 function, type_text);
    return false;
  }
  // Every pointer object of the chain reads as null from now on.
  for (PointerObject* link = find_pointer_object(obj); link;
       link = link->next ? reinterpret_cast<PointerObject*>(link->next) : nullptr) {
    link->own = 0;
    link->ptr = nullptr;
  }
  return true;
}

PyObject* register_class(PyObject* args, TypeDescriptor* type) {
  PyObject* cls = nullptr;
  if (!PyArg_UnpackTuple(args, "swigregister", 1, 1, &cls)) return nullptr;
  // Client data lives as long as the registry (released by its destructor).
  auto* data = static_cast<ClientData*>(PyMem_RawCalloc(1, sizeof(ClientData)));
  if (!data) return PyErr_NoMemory();
  Py_INCREF(cls);
  data->klass = cls;
  if (PyType_Check(cls)) {
    data->newraw = nullptr;
    Py_INCREF(cls);
    data->newargs = cls;
  } else {
    data->newraw = PyObject_GetAttrString(cls, "__new__");
    if (data->newraw) {
      data->newargs = PyTuple_Pack(1, cls);
    } else {
      PyErr_Clear();
      Py_INCREF(cls);
      data->newargs = cls;
    }
  }
  data->destroy = PyObject_GetAttrString(cls, "__swig_destroy__");
  if (!data->destroy) PyErr_Clear();
  if (data->destroy) {
    data->delargs = 1;
    if (PyCFunction_Check(data->destroy)) {
      int call_flags = PyCFunction_GET_FLAGS(data->destroy);
      data->delargs = (call_flags & METH_O) ? 0 : 1;
    }
  }
  type->clientdata = data;
  for (CastEntry* entry = type->cast; entry; entry = entry->next) {
    if (!entry->converter && entry->type != type && !entry->type->clientdata)
      entry->type->clientdata = data;
  }
  type->owndata = 1;
  Py_RETURN_NONE;
}

PyObject* instance_method_new(PyObject*, PyObject* func) {
  return PyInstanceMethod_New(func);
}

}  // namespace pycorv::rt
