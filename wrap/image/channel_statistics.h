// ChannelStatistics: the figures of one channel of an image, with its
// histogram as a NumPy array the record owns. A snapshot: later changes to
// the image leave it alone, and the histogram is independent of the SDK.
#pragma once

#include <utility>

#include "Corvex/Exception.h"
#include "Corvex/Image.h"
#include "Corvex/ImageStatistics.h"
#include "pycorv/array_copy.h"
#include "pycorv/director.h"
#include "pycorv/numpy.h"
#include "pycorv/runtime.h"

namespace pycorv::image {

struct ChannelStatistics {
  // Runs with the interpreter lock released; takes it for the array only.
  ChannelStatistics(Corvex::IImage* image, Corvex::StatisticsChannel statisticsChannel)
      : channel(statisticsChannel) {
    static const char* function = "ChannelStatistics::ChannelStatistics";
    if (!image)
      throw Corvex::Exception(__LINE__, __FILE__, function, "The image is empty.",
                              Corvex::CORVEX_ERR_INVALID_PARAMETER);
    Corvex::ImageStatistics statistics;
    statistics.SetChannelStatus(statisticsChannel, true);
    image->CalculateStatistics(statistics);
    const int* bins = nullptr;
    std::as_const(statistics)
        .GetStatistics(statisticsChannel, &range_min, &range_max, &pixel_value_min,
                       &pixel_value_max, &num_pixel_values, &pixel_value_mean, &bins);
    const npy_intp dims[1] = {static_cast<npy_intp>(num_pixel_values)};
    const npy_intp strides[1] = {sizeof(int)};
    rt::GilState gil;
    histogram = wrap::array_owning_copy(bins, size_t(num_pixel_values) * sizeof(int), NPY_INT, 1,
                                        dims, strides, NPY_ARRAY_CARRAY, function);
    if (!histogram) throw rt::DirectorException(PyExc_MemoryError, "", "array creation failed");
  }

  ChannelStatistics(ChannelStatistics&& other) noexcept
      : channel(other.channel),
        range_min(other.range_min),
        range_max(other.range_max),
        pixel_value_min(other.pixel_value_min),
        pixel_value_max(other.pixel_value_max),
        num_pixel_values(other.num_pixel_values),
        pixel_value_mean(other.pixel_value_mean),
        histogram(std::exchange(other.histogram, nullptr)) {}
  ChannelStatistics(const ChannelStatistics&) = delete;
  ChannelStatistics& operator=(const ChannelStatistics&) = delete;
  ChannelStatistics& operator=(ChannelStatistics&&) = delete;

  // Destroyed with the interpreter lock released (delete_ChannelStatistics).
  ~ChannelStatistics() {
    if (!histogram || !Py_IsInitialized()) return;
    rt::GilState gil;
    Py_DECREF(histogram);
  }

  Corvex::StatisticsChannel channel;
  unsigned int range_min = 0;
  unsigned int range_max = 0;
  unsigned int pixel_value_min = 0;
  unsigned int pixel_value_max = 0;
  unsigned int num_pixel_values = 0;
  float pixel_value_mean = 0.0f;
  PyObject* histogram = nullptr;  // a reference the record holds (a data member for Python)
};

inline ChannelStatistics channel_statistics(Corvex::IImage* image,
                                            Corvex::StatisticsChannel channel) {
  return ChannelStatistics(image, channel);
}
inline ChannelStatistics channel_statistics(Corvex::BasePtr<Corvex::IImage>* image,
                                            Corvex::StatisticsChannel channel) {
  return ChannelStatistics(image->get(), channel);
}

}  // namespace pycorv::image
