// Overload checks of the image utilities' wrappers.
#pragma once

#include <Python.h>

namespace pycorv::image {

// CreateNormalized(source, min, max, range) takes the same arguments as
// CreateNormalized(source, min, max, pixelFormat), which is tried first: an
// int fourth argument is always the pixel format, so the range form is never
// chosen with four arguments.
inline bool shadowed_by_pixel_format(PyObject*) {
  return false;
}

}  // namespace pycorv::image
