// Waiting for images from Python. The camera waits in short slices with the
// interpreter lock released; between slices the interpreter's signal handlers
// run, so Ctrl+C raises KeyboardInterrupt at once instead of after the
// timeout (or never). An interrupted wait takes nothing from the stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "Corvex/Camera.h"
#include "Corvex/ImageList.h"
#include "pycorv/director.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"
#include "user_buffers.h"

namespace pycorv::camera {

// How long Ctrl+C may wait to be noticed.
inline constexpr std::chrono::milliseconds kSignalCheckInterval{20};

// Runs pending signal handlers; one that raised ends the wait with its
// exception set.
inline const Corvex::WaitCheck& signal_check() {
  static const Corvex::WaitCheck check{kSignalCheckInterval, [] {
                                         rt::GilState gil;
                                         if (PyErr_CheckSignals() < 0)
                                           throw rt::PythonErrorPending();
                                       }};
  return check;
}

// Only the main thread runs signal handlers. It is also the one thread the
// interpreter's exit never ends inside a wait: a daemon thread taking the
// lock for a check then would be ended in the middle of the wait, which must
// not happen with the lock released. Other threads wait as before.
inline const Corvex::WaitCheck* wait_check_for_this_thread() {
  PyObject* threading = PyImport_ImportModule("threading");
  PyObject* main = threading ? PyObject_CallMethod(threading, "main_thread", nullptr) : nullptr;
  PyObject* ident = main ? PyObject_GetAttrString(main, "ident") : nullptr;
  const bool on_main =
      ident && PyLong_Check(ident) && PyLong_AsUnsignedLong(ident) == PyThread_get_thread_ident();
  Py_XDECREF(ident);
  Py_XDECREF(main);
  Py_XDECREF(threading);
  PyErr_Clear();  // without the answer, the wait is simply not interruptible
  return on_main ? &signal_check() : nullptr;
}

inline Corvex::ImagePtr wait_for_image(Corvex::ICameraBase* camera, uint64_t grabTimeout,
                                       uint64_t streamIndex, const Corvex::WaitCheck* check) {
  auto* base = dynamic_cast<Corvex::CameraBase*>(camera);
  if (base && check) return base->GetNextImage(grabTimeout, streamIndex, *check);
  return camera->GetNextImage(grabTimeout, streamIndex);
}

// GetNextImage(grabTimeout=EVENT_TIMEOUT_INFINITE, streamIndex=0) -> ImagePtr
template <class Self>
PyObject* next_image(const rt::BodyContext&, Self* self,
                     uint64_t grabTimeout = Corvex::EVENT_TIMEOUT_INFINITE,
                     uint64_t streamIndex = 0) {
  static rt::TypeDescriptor* image_type = rt::find_type("_p_Corvex__ImagePtr");
  const Corvex::WaitCheck* check = wait_check_for_this_thread();
  std::unique_ptr<Corvex::ImagePtr> image;
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        image = std::make_unique<Corvex::ImagePtr>(
            wait_for_image(camera_of(self), grabTimeout, streamIndex, check));
      }))
    return nullptr;
  return rt::wrap_pointer(image.release(), image_type, rt::WRAP_OWN);
}

// GetNextImageSync(grabTimeout=EVENT_TIMEOUT_INFINITE) -> ImageList
template <class Self>
PyObject* next_image_sync(const rt::BodyContext&, Self* self,
                          uint64_t grabTimeout = Corvex::EVENT_TIMEOUT_INFINITE) {
  static rt::TypeDescriptor* list_type = rt::find_type("_p_Corvex__ImageList");
  const Corvex::WaitCheck* check = wait_check_for_this_thread();
  std::unique_ptr<Corvex::ImageList> list;
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        Corvex::ICameraBase* camera = camera_of(self);
        auto* base = dynamic_cast<Corvex::CameraBase*>(camera);
        if (!base)
          throw Corvex::Exception(__LINE__, __FILE__, "GetNextImageSync",
                                  "This camera has no synchronous grab.",
                                  Corvex::CORVEX_ERR_NOT_IMPLEMENTED);
        list =
            std::make_unique<Corvex::ImageList>(check ? base->GetNextImageSync(grabTimeout, *check)
                                                      : base->GetNextImageSync(grabTimeout));
      }))
    return nullptr;
  return rt::wrap_pointer(list.release(), list_type, rt::WRAP_OWN);
}

}  // namespace pycorv::camera
