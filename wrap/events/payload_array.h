// The payload of the event being delivered, as a writeable NumPy array that
// owns a copy of the bytes. Called with the interpreter lock held.
#pragma once

#include "Corvex/EventHandler.h"
#include "pycorv/array_copy.h"

namespace pycorv::events {

inline PyObject* payload_array(const Corvex::EventHandler& handler) {
  const npy_intp dims[1] = {static_cast<npy_intp>(handler.GetEventPayloadDataSize())};
  return wrap::array_owning_copy(handler.GetEventPayloadData(), handler.GetEventPayloadDataSize(),
                                 NPY_UBYTE, 1, dims, nullptr, NPY_ARRAY_CARRAY,
                                 "Corvex_EventHandler_GetEventPayloadData");
}

}  // namespace pycorv::events
