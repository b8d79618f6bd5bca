// Hand-written bodies of GetNDArray and GetData: the image's bytes copied
// into a new read-only NumPy array that owns them, so the image's buffer can
// go back to its stream at once.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "Corvex/Exception.h"
#include "Corvex/Image.h"
#include "pycorv/director.h"
#include "pycorv/array_copy.h"
#include "pycorv/numpy.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"

namespace pycorv::image {

// This pair of overloads lets get_nd_array and get_data be written once for a plain image and for
// an image pointer. Both call it inside wrap::invoke, so anything the pointer's arrow throws
// becomes a Python error.
inline Corvex::IImage* image_target(Corvex::IImage* self) {
  return self;
}
inline Corvex::IImage* image_target(Corvex::BasePtr<Corvex::IImage>* self) {
  return self->operator->();
}

// Matches the pixel format by its number. get_nd_array refuses a format outside the list before it
// reads any geometry; get_data does not consult the list.
inline bool shaped_array_format(int format) {
  static constexpr int accepted[] = {
      0,  1,  2,   3,   4,   5,   6,   7,   8,   9,   10,  18,  24,  27,  28,  42,  43,
      44, 45, 48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  59,  61,  62,  63,  65,
      69, 72, 73,  78,  80,  82,  83,  85,  87,  89,  90,  92,  93,  94,  95,  96,  97,
      98, 99, 100, 101, 102, 103, 182, 183, 185, 197, 198, 213, 214, 216, 229, 245, 246};
  return std::find(std::begin(accepted), std::end(accepted), format) != std::end(accepted);
}

// NumPy element type for an integer type; -1 when the layout is packed.
inline int element_type(Corvex::PixelFormatIntType type, bool flat) {
  // `flat` decides what an unlisted type becomes: plain bytes for get_data, -1 for get_nd_array,
  // which needs one whole element per channel value. The 10, 12 and 14-bit types share the 16-bit
  // element, so their values occupy two bytes each.
  switch (type) {
    case Corvex::IntType_UINT8: return NPY_UBYTE;
    case Corvex::IntType_INT8: return NPY_BYTE;
    case Corvex::IntType_UINT10:
    case Corvex::IntType_UINT12:
    case Corvex::IntType_UINT14:
    case Corvex::IntType_UINT16: return NPY_USHORT;
    case Corvex::IntType_FLOAT32: return flat ? NPY_FLOAT : -1;
    default: return flat ? NPY_UBYTE : -1;
  }
}

// Runs with the interpreter lock released; takes it for the array itself.
inline PyObject* copy_to_array(Corvex::IImage* image, int type, int ndim, const npy_intp* dims,
                               const npy_intp* strides, const char* function) {
  const size_t size = image->GetImageSize();
  // The cast selects the const overload of GetData.
  const void* data = static_cast<const Corvex::IImage*>(image)->GetData();
  // Taken after the SDK calls and held until the function returns or throws, because creating the
  // array and setting the Python error both need the lock.
  rt::GilState gil;
  // The flags are 0, without NPY_ARRAY_WRITEABLE, which is what makes the array read-only.
  PyObject* array = wrap::array_owning_copy(data, size, type, ndim, dims, strides, 0, function);
  if (!array) throw rt::DirectorException(PyExc_MemoryError, "", "array creation failed");
  return array;
}

// Checks the format, the element type and the geometry in that order, and copies only once all
// three pass. A throw leaves `array` null, and invoke has set the Python error by then.
template <class Self>
PyObject* get_nd_array(const rt::BodyContext&, Self* self) {
  PyObject* array = nullptr;
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        static const char* function = "Corvex_IImage_GetNDArray";
        Corvex::IImage* image = image_target(self);
        if (!shaped_array_format(static_cast<int>(image->GetPixelFormat())))
          throw Corvex::Exception(__LINE__, __FILE__, function,
                                  "The current pixel format is not supported. Please convert the "
                                  "image to a supported format.",
                                  Corvex::CORVEX_ERR_NOT_IMPLEMENTED);
        const int type = element_type(image->GetPixelFormatIntType(), false);
        if (type < 0)
          throw Corvex::Exception(__LINE__, __FILE__, function,
                                  "Packed image formats are not supported in this function. Please "
                                  "convert the image to a supported format.",
                                  Corvex::CORVEX_ERR_NOT_IMPLEMENTED);
        // Two sizes are enough: with `flat` false, element_type gives only 8-bit and 16-bit types
        // here.
        const npy_intp element = type == NPY_USHORT ? 2 : 1;
        const auto height = static_cast<int32_t>(image->GetHeight());
        const auto width = static_cast<int32_t>(image->GetWidth());
        const auto channels = static_cast<int32_t>(image->GetNumChannels());
        const auto stride = static_cast<int32_t>(image->GetStride());
        // Never let the array reach past the bytes the image holds.
        const int64_t span =
            height > 0 && width > 0
                ? int64_t(height - 1) * stride + int64_t(width) * std::max(channels, 1) * element
                : 0;
        // The last row counts without its padding. With height 480, width 640, 3 one-byte channels
        // and stride 2000, the span is 479 * 2000 + 1920 = 959920 bytes. An empty image has span
        // 0.
        if (height < 0 || width < 0 || channels < 0 || stride < 0 ||
            span > int64_t(image->GetImageSize()))
          throw Corvex::Exception(__LINE__, __FILE__, function,
                                  "The image's geometry does not fit its buffer.",
                                  Corvex::CORVEX_ERR_INVALID_BUFFER);
        const npy_intp dims[3] = {height, width, channels};
        // Strides are in bytes, so row padding is stepped over, not removed. Three 16-bit channels
        // give a pixel step of 6 and a channel step of 2.
        const npy_intp strides[3] = {stride, std::max(channels, 1) * element, element};
        // With zero or one channel the array is two-dimensional and the third entries go unused.
        array = copy_to_array(image, type, channels > 1 ? 3 : 2, dims, strides, function);
      }))
    return nullptr;
  return array;
}

// Gives the buffer as one flat run of elements, with no rows or channels, so it also serves packed
// layouts.
template <class Self>
PyObject* get_data(PyObject* args, const rt::BodyContext& context) {
  // The SDK's constant and non-constant GetData form one overload set: a call
  // that fits neither is reported as such, not as an argument type error.
  if (!PyTuple_Check(args) || PyTuple_GET_SIZE(args) != 1 ||
      !rt::can_pointer(PyTuple_GET_ITEM(args, 0), context.self_type))
    return rt::no_matching_form(
        context.function, "    Corvex::IImage::GetData() const\n    Corvex::IImage::GetData()\n");
  rt::Args a(context.function, args, 1);
  Self* self = nullptr;
  if (!a || !a.self(0, context.self_type, &self, context.self_text)) return nullptr;
  PyObject* array = nullptr;
  if (!wrap::invoke<wrap::ReleaseGil>([&] {
        Corvex::IImage* image = image_target(self);
        const int type = element_type(image->GetPixelFormatIntType(), true);
        const npy_intp element = type == NPY_USHORT ? 2 : type == NPY_FLOAT ? 4 : 1;
        // The division rounds down: 7 bytes of 16-bit data give 3 elements, and the odd byte is
        // copied but not visible.
        const npy_intp dims[1] = {static_cast<npy_intp>(image->GetImageSize()) / element};
        const npy_intp strides[1] = {element};
        array = copy_to_array(image, type, 1, dims, strides, "Corvex_IImage_GetData__SWIG_1");
      }))
    return nullptr;
  return array;
}

}  // namespace pycorv::image
