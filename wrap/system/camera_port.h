// Register access of a camera from Python: one 32-bit register per call, in
// the machine's byte order.
#pragma once

#include <cstdint>

#include "Corvex/Camera.h"

namespace pycorv::camera {

inline uint32_t read_port(Corvex::ICameraBase* camera, uint64_t address) {
  uint32_t value = 0;
  camera->ReadPort(address, &value, sizeof value);
  return value;
}

inline void write_port(Corvex::ICameraBase* camera, uint64_t address, uint32_t value) {
  camera->WritePort(address, &value, sizeof value);
}

}  // namespace pycorv::camera
