// Overload checks and hand-written bodies of the image utilities' wrappers.
#pragma once

#include <Python.h>

#include "Corvex/ImageUtility.h"
#include "pycorv/runtime.h"
#include "pycorv/wrap_support.h"

namespace pycorv::image {

// CreateNormalized(source, min, max, range) takes the same arguments as
// CreateNormalized(source, min, max, pixelFormat), which is tried first: an
// int fourth argument is always the pixel format, so the range form is never
// chosen with four arguments.
inline bool shadowed_by_pixel_format(PyObject*) {
  return false;
}

// GetHeatmapColorGradient writes the two colours into the caller's slots:
// pointer objects of the enumeration's pointer type, like the unsigned int
// slots of GetHeatmapRange. Plain ints are refused: the SDK's answer would be
// lost in a temporary.
inline PyObject* get_heatmap_color_gradient(PyObject* args, const rt::BodyContext& context) {
  using Color = Corvex::ImageUtilityHeatmap::HeatmapColor;
  static const char* text = "Corvex::ImageUtilityHeatmap::HeatmapColor &";
  static rt::TypeDescriptor* slot = rt::find_type("_p_Corvex__ImageUtilityHeatmap__HeatmapColor");
  rt::Args a(context.function, args, 2);
  Color* low = nullptr;
  Color* high = nullptr;
  if (!a || !a.reference(0, slot, &low, text) || !a.reference(1, slot, &high, text)) return nullptr;
  if (!wrap::invoke<wrap::ReleaseGil>(
          [&] { Corvex::ImageUtilityHeatmap::GetHeatmapColorGradient(*low, *high); }))
    return nullptr;
  return rt::none();
}

}  // namespace pycorv::image
