// User buffers from Python: the camera writes frames into memory the program
// gives it, so that memory must be real, large enough and alive. Only a
// writable, C-contiguous buffer object (a bytearray, a NumPy array, a
// writable memoryview) is accepted; its length bounds the size, and its
// export is held (so a bytearray cannot be resized or freed under the camera)
// until the camera's next SetUserBuffers replaces it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Corvex/Camera.h"
#include "pycorv/director.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"

namespace pycorv::camera {

// One held buffer export, released with the interpreter lock.
class HeldBuffer {
 public:
  explicit HeldBuffer(Py_buffer view) : view_(view) {}
  ~HeldBuffer() {
    rt::GilState gil;
    PyBuffer_Release(&view_);
  }
  HeldBuffer(const HeldBuffer&) = delete;
  HeldBuffer& operator=(const HeldBuffer&) = delete;

 private:
  Py_buffer view_;
};

// The memory each camera writes into, by camera. Memory that a newer
// SetUserBuffers replaced stays held while images the camera delivered may
// still point into it. Never destroyed: buffers still held at process exit
// must not be released after the interpreter.
class UserMemory {
 public:
  static UserMemory& instance() {
    static UserMemory* memory = new UserMemory;
    return *memory;
  }
  // Keeps `held` as the camera's memory; returns the memory no image can
  // point into any more, for the caller to drop.
  std::vector<std::unique_ptr<HeldBuffer>> adopt(const Corvex::ICameraBase* camera,
                                                 std::unique_ptr<HeldBuffer> held,
                                                 bool images_in_use) {
    std::vector<std::unique_ptr<HeldBuffer>> released;
    std::lock_guard lock(mutex_);
    Entry& entry = held_[camera];
    if (entry.current) entry.retired.push_back(std::move(entry.current));
    entry.current = std::move(held);
    if (!images_in_use) released.swap(entry.retired);
    return released;
  }

 private:
  struct Entry {
    std::unique_ptr<HeldBuffer> current;
    std::vector<std::unique_ptr<HeldBuffer>> retired;
  };
  std::mutex mutex_;
  std::map<const Corvex::ICameraBase*, Entry> held_;
};

// What the two-argument SetUserBuffers takes as its memory: the overload
// check lets every candidate through, so that the form itself can say what
// is wrong with it.
inline bool user_memory_like(PyObject* o) {
  return o == Py_None || PyObject_CheckBuffer(o) || rt::find_pointer_object(o) != nullptr;
}

template <class Self>
Corvex::ICameraBase* camera_of(Self* self) {
  if constexpr (std::is_base_of_v<Corvex::ICameraBase, Self>)
    return self;
  else
    return self->operator->();  // a camera pointer; throws when it is null
}

template <class Self>
PyObject* set_user_memory(const rt::BodyContext& context, Self* self, PyObject* memory,
                          uint64_t totalSize) {
  const std::string where =
      std::string("in method '") + context.function + "', argument 2 of type 'void *const'";
  Py_buffer view{};
  std::unique_ptr<HeldBuffer> held;
  if (memory != Py_None) {
    if (!PyObject_CheckBuffer(memory)) {
      PyErr_Format(PyExc_TypeError,
                   "%s: user memory must be a writable buffer such as a bytearray or a NumPy "
                   "array, not a wrapped '%s' object",
                   where.c_str(), Py_TYPE(memory)->tp_name);
      return nullptr;
    }
    if (PyObject_GetBuffer(memory, &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) < 0) {
      PyErr_Clear();
      PyErr_Format(PyExc_TypeError,
                   "%s: user memory must be a writable, C-contiguous buffer ('%s' is not)",
                   where.c_str(), Py_TYPE(memory)->tp_name);
      return nullptr;
    }
    held = std::make_unique<HeldBuffer>(view);
    if (totalSize > static_cast<uint64_t>(view.len)) {
      PyErr_Format(PyExc_ValueError,
                   "in method '%s', argument 3 of type 'uint64_t': totalSize %llu exceeds the "
                   "buffer's %zd bytes",
                   context.function, static_cast<unsigned long long>(totalSize), view.len);
      return nullptr;
    }
  }
  std::vector<std::unique_ptr<HeldBuffer>> released;
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        Corvex::ICameraBase* camera = camera_of(self);
        camera->SetUserBuffers(held ? view.buf : nullptr, totalSize);
        released =
            UserMemory::instance().adopt(camera, std::move(held), camera->GetNumImagesInUse() != 0);
      }))
    return nullptr;
  released.clear();  // nothing writes or points there any more
  Py_RETURN_NONE;
}

}  // namespace pycorv::camera
