// Images made from NumPy arrays: the array's buffer stands in for the SDK's
// `void *` data argument. The SDK copies the data while it makes or resets
// the image, so the array needs to live only for the call, which the
// argument tuple guarantees; no reference outlives it.
#pragma once

#include <string>

#include "Corvex/Exception.h"
#include "Corvex/Image.h"
#include "pycorv/numpy.h"

namespace pycorv::image {

// Any object passes the overload check; the wrapper reports a non-array itself.
inline bool any_object(PyObject*) {
  return true;
}

// The array's buffer and its size in bytes. Runs with the interpreter lock
// released: it reads only fields of an object the argument tuple keeps alive.
struct ArrayBytes {
  void* data;
  size_t size;
};

inline ArrayBytes array_bytes(PyObject* object, const char* function) {
  if (!PyArray_Check(object))
    throw Corvex::Exception(__LINE__, __FILE__, function, "Last argument is not a NumPy array.",
                            Corvex::CORVEX_ERR_INVALID_PARAMETER);
  auto* array = reinterpret_cast<PyArrayObject*>(object);
  if (!PyArray_IS_C_CONTIGUOUS(array))
    throw Corvex::Exception(__LINE__, __FILE__, function,
                            "The data array must be C-contiguous (use numpy.ascontiguousarray).",
                            Corvex::CORVEX_ERR_INVALID_PARAMETER);
  return {PyArray_DATA(array), static_cast<size_t>(PyArray_NBYTES(array))};
}

// The SDK reads as many bytes as the image needs: hand it the array's size so
// that a short array is refused instead of read past its end.
inline Corvex::ImagePtr create_from_array(size_t width, size_t height, size_t offsetX,
                                          size_t offsetY, Corvex::PixelFormatEnums format,
                                          PyObject* object) {
  const ArrayBytes bytes = array_bytes(object, "Image::Create");
  return Corvex::Image::Create(width, height, offsetX, offsetY, format, bytes.data,
                               Corvex::PAYLOAD_TYPE_IMAGE, bytes.size);
}

inline Corvex::ImagePtr create_from_array(size_t width, size_t height, size_t offsetX,
                                          size_t offsetY, Corvex::PixelFormatEnums format,
                                          PyObject* object, Corvex::PayloadTypeInfoIDs payloadType,
                                          size_t dataSize) {
  const ArrayBytes bytes = array_bytes(object, "Image::Create");
  if (dataSize > bytes.size)
    throw Corvex::Exception(__LINE__, __FILE__, "Image::Create",
                            ("dataSize is " + std::to_string(dataSize) +
                             " bytes but the array holds only " + std::to_string(bytes.size) + ".")
                                .c_str(),
                            Corvex::CORVEX_ERR_INVALID_PARAMETER);
  return Corvex::Image::Create(width, height, offsetX, offsetY, format, bytes.data, payloadType,
                               dataSize);
}

template <class Image>
void reset_from_array(Image* image, size_t width, size_t height, size_t offsetX, size_t offsetY,
                      Corvex::PixelFormatEnums format, PyObject* object) {
  const ArrayBytes bytes = array_bytes(object, "Image::ResetImage");
  image->ResetImage(width, height, offsetX, offsetY, format, bytes.data, Corvex::PAYLOAD_TYPE_IMAGE,
                    bytes.size);
}

template <class Image>
void reset_from_array(Image* image, size_t width, size_t height, size_t offsetX, size_t offsetY,
                      Corvex::PixelFormatEnums format, PyObject* object,
                      Corvex::PayloadTypeInfoIDs payloadType, size_t dataSize) {
  const ArrayBytes bytes = array_bytes(object, "Image::ResetImage");
  if (dataSize > bytes.size)
    throw Corvex::Exception(__LINE__, __FILE__, "Image::ResetImage",
                            ("dataSize is " + std::to_string(dataSize) +
                             " bytes but the array holds only " + std::to_string(bytes.size) + ".")
                                .c_str(),
                            Corvex::CORVEX_ERR_INVALID_PARAMETER);
  image->ResetImage(width, height, offsetX, offsetY, format, bytes.data, payloadType, dataSize);
}

}  // namespace pycorv::image

namespace pycorv::image {

// Saving reads the image only, though the SDK's Save members are not const.
template <class Image>
Image* for_saving(const Image* image) {
  return const_cast<Image*>(image);
}

}  // namespace pycorv::image
