// Hand-written wrappers of the firmware-update library: the forms the
// declarations cannot express (integers as native hooks, a console argument
// vector built from a list).
#pragma once

#include <Python.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

inline constexpr const char* kConsoleType = "int ARGC, char **ARGV";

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

// UpdateFirmwareConsole(list): a count and a null-terminated vector of copies of the items.
inline PyObject* pycorv_update_firmware_console(PyObject* args,
                                                const pycorv::rt::BodyContext& context) {
  using namespace pycorv;
  rt::Args a(context.function, args, 1);
  if (!a) return nullptr;
  PyObject* sequence = a[0];
  auto refuse = [&] {
    PyErr_Clear();  // a conversion's own error gives way to the argument message
    rt::argument_error(rt::TYPE_ERROR, context.function, 1, update::kConsoleType);
    return nullptr;
  };
  if (!PyList_Check(sequence) && !PyTuple_Check(sequence)) return refuse();
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
  std::vector<std::unique_ptr<char[]>> copies;  // freed on every path
  std::vector<char*> argv(static_cast<size_t>(count) + 1, nullptr);
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(sequence, i);
    if (item == Py_None) continue;
    if (!PyUnicode_Check(item) && !rt::can_text(item)) return refuse();
    std::string storage;
    const char* text = nullptr;
    if (rt::failed(rt::to_cstring(item, &storage, &text))) return refuse();
    const size_t length = PyUnicode_Check(item) ? storage.size() : std::strlen(text);
    copies.push_back(std::make_unique<char[]>(length + 1));
    std::memcpy(copies.back().get(), text, length);
    copies.back()[length] = '\0';
    argv[static_cast<size_t>(i)] = copies.back().get();
  }
  int result = 0;
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        result = CorvUpdate::UpdateFirmwareConsole(static_cast<unsigned int>(count), argv.data());
      }))
    return nullptr;
  // Freed last to first, then the vector.
  while (!copies.empty()) copies.pop_back();
  return rt::from_signed(result);
}
