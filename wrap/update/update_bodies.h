// Hand-written wrappers of the firmware-update library: the form the
// declarations cannot express (integers as native hooks).
#pragma once

#include <Python.h>

#include "Corvex/CorvUpdate.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"

namespace pycorv::update {

// The interpreter's integer-to-pointer conversion of the single argument;
// false with its TypeError (or OverflowError) set.
inline bool hook_address(PyObject* args, const char* function, void** out) {
  rt::Args a(function, args, 1);
  if (!a) return false;
  *out = PyLong_AsVoidPtr(a[0]);
  return PyErr_Occurred() == nullptr;  // its failure value is not always null
}

template <class Hook, class Setter>
PyObject* set_hook(PyObject* args, const rt::BodyContext& context, Setter setter) {
  void* address = nullptr;
  if (!hook_address(args, context.function, &address)) return nullptr;
  // The program supplies a function of the hook's signature; the address is all that travels.
  const auto hook = reinterpret_cast<Hook>(address);
  if (!wrap::invoke<wrap::ReleaseGil>([&] { setter(hook); })) return nullptr;
  return rt::none();
}

}  // namespace pycorv::update

inline PyObject* pycorv_update_set_progress_callback(PyObject* args,
                                                     const pycorv::rt::BodyContext& context) {
  return pycorv::update::set_hook<CorvUpdate::UpdatorProgressCallback>(
      args, context, &CorvUpdate::SetProgressCallback);
}

inline PyObject* pycorv_update_set_message_callback(PyObject* args,
                                                    const pycorv::rt::BodyContext& context) {
  return pycorv::update::set_hook<CorvUpdate::UpdatorMessageCallback>(
      args, context, &CorvUpdate::SetMessageCallback);
}
