// Connecting a node map to memory from Python: a writable buffer (a bytearray
// or a C-contiguous NumPy uint8 array) becomes the register space of a port,
// starting at address 0. The node map then reads and writes it in place.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Corvex/Exception.h"
#include "Corvex/GenApi/INodeMap.h"
#include "Corvex/GenApi/IPort.h"
#include "Corvex/GenApi/Pointer.h"
#include "pycorv/director.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"

namespace pycorv::genapi {

// A port over a Python buffer. It holds the buffer's export (so a bytearray
// cannot be resized under it) and releases it with the interpreter lock.
class BufferPort final : public Corvex::GenApi::IPort {
 public:
  explicit BufferPort(Py_buffer view) : view_(view) {}
  ~BufferPort() override {
    rt::GilState gil;
    PyBuffer_Release(&view_);
  }
  BufferPort(const BufferPort&) = delete;
  BufferPort& operator=(const BufferPort&) = delete;

  Corvex::GenApi::EAccessMode GetAccessMode() const override { return Corvex::GenApi::RW; }
  void Read(void* buffer, int64_t address, int64_t length) override {
    std::lock_guard lock(mutex_);
    std::memcpy(buffer, at(address, length), static_cast<size_t>(length));
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    std::lock_guard lock(mutex_);
    std::memcpy(at(address, length), buffer, static_cast<size_t>(length));
  }

 private:
  char* at(int64_t address, int64_t length) const {
    if (address < 0 || length < 0 || length > view_.len - address) {  // no overflow
      CORVEX_THROW(
          Corvex::GENICAM_ERR_OUT_OF_RANGE,
          ("Register access at " + std::to_string(address) + " of " + std::to_string(length) +
           " bytes lies outside the " + std::to_string(view_.len) + "-byte buffer")
              .c_str());
    }
    return static_cast<char*>(view_.buf) + address;
  }

  Py_buffer view_;
  std::mutex mutex_;
};

// Buffer ports stay alive while their node map uses them: one per map and
// port name, replaced by the next connection of that name.
class BufferPorts {
 public:
  // Never destroyed: ports still held at process exit would release their
  // buffers after the interpreter has gone.
  static BufferPorts& instance() {
    static BufferPorts* ports = new BufferPorts;
    return *ports;
  }
  // Keeps `port`; returns the port it replaces, which the caller drops only
  // after the map is connected to the new one.
  std::unique_ptr<BufferPort> adopt(const Corvex::GenApi::INodeMap* map, const std::string& name,
                                    std::unique_ptr<BufferPort> port) {
    std::lock_guard lock(mutex_);
    std::swap(ports_[{map, name}], port);
    return port;
  }
  // Called when a node map is destroyed.
  void forget(const Corvex::GenApi::INodeMap* map) {
    std::map<Key, std::unique_ptr<BufferPort>> dropped;
    {
      std::lock_guard lock(mutex_);
      for (auto it = ports_.begin(); it != ports_.end();) {
        if (it->first.first == map) {
          dropped.insert(ports_.extract(it++));
        } else {
          ++it;
        }
      }
    }
  }

 private:
  using Key = std::pair<const Corvex::GenApi::INodeMap*, std::string>;
  std::mutex mutex_;
  std::map<Key, std::unique_ptr<BufferPort>> ports_;
};

inline bool is_writable_buffer(PyObject* o) {
  if (!PyObject_CheckBuffer(o)) return false;
  Py_buffer view;
  if (PyObject_GetBuffer(o, &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) < 0) {
    PyErr_Clear();
    return false;
  }
  const bool bytes = view.itemsize == 1;
  PyBuffer_Release(&view);
  return bytes;
}

inline Corvex::GenApi::INodeMap* node_map_target(Corvex::GenApi::INodeMap* self) {
  return self;
}

template <class T, class B>
Corvex::GenApi::INodeMap* node_map_target(Corvex::GenApi::CPointer<T, B>* self) {
  return self->operator->();
}

// What Connect takes as its port.
inline bool port_like(PyObject* o) {
  static rt::TypeDescriptor* port = rt::find_type("IPort *");
  return rt::can_pointer(o, port) || is_writable_buffer(o);
}

// Connect(port, PortName="Device") with a wrapped port or a writable buffer;
// `name` is null when the port name was not given.
template <class Self>
PyObject* connect_port(const rt::BodyContext& context, Self* self, PyObject* port_object,
                       const Corvex::GenICam::gcstring* name) {
  std::unique_ptr<BufferPort> buffer_port, replaced;
  Corvex::GenApi::IPort* port = nullptr;
  if (is_writable_buffer(port_object)) {
    Py_buffer view;
    if (PyObject_GetBuffer(port_object, &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) < 0)
      return nullptr;
    buffer_port = std::make_unique<BufferPort>(view);
  } else {
    void* pointer = nullptr;
    const int status = rt::unwrap_pointer(port_object, &pointer, rt::find_type("IPort *"), 0);
    if (rt::failed(status)) {
      rt::argument_error(status == rt::ERROR ? rt::TYPE_ERROR : status, context.function, 2,
                         "IPort *");
      return nullptr;
    }
    port = static_cast<Corvex::GenApi::IPort*>(pointer);
  }
  const std::string key = name ? name->c_str() : "Device";
  bool connected = false;
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        Corvex::GenApi::INodeMap* map = node_map_target(self);
        if (buffer_port) port = buffer_port.get();
        connected = name ? map->Connect(port, *name) : map->Connect(port);
        // A refused connection leaves the map as it was: the port it still
        // uses stays alive, and the new buffer is let go.
        if (buffer_port && connected)
          replaced = BufferPorts::instance().adopt(map, key, std::move(buffer_port));
        replaced.reset();
      }))
    return nullptr;
  return rt::from_bool(connected);
}

template <class Self>
PyObject* node_map_connect(const rt::BodyContext& context, Self* self, PyObject* port,
                           const Corvex::GenICam::gcstring& name) {
  return connect_port(context, self, port, &name);
}

template <class Self>
PyObject* node_map_connect(const rt::BodyContext& context, Self* self, PyObject* port) {
  return connect_port(context, self, port, nullptr);
}

// delete_NodeMap: the map's buffer ports go with it.
template <class Self>
PyObject* node_map_delete(const rt::BodyContext&, Self* self) {
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        if (!self) return;
        BufferPorts::instance().forget(self);
        delete self;
      }))
    return nullptr;
  Py_RETURN_NONE;
}

}  // namespace pycorv::genapi
