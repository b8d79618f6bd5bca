// Throughput of the SDK's image utilities on a 5-megapixel frame.
// Usage: corvex_image_utility_bench [repetitions]

#include "Corvex/ImageStatistics.h"
#include "Corvex/ImageUtility.h"
#include "image/ImageState.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

using namespace Corvex;

namespace {

// Builds an image that owns a buffer of pseudo-random bytes. bytesPerPixel is not checked against
// format, so the caller must pass the size that format really uses.
ImagePtr MakeFrame(PixelFormatEnums format, size_t width, size_t height, size_t bytesPerPixel) {
  auto state = std::make_unique<internal::ImageState>();
  state->width = width;
  state->height = height;
  // Rows are packed without padding: RGB8 at width 2448 gives 2448 * 3 = 7344 bytes a row, and
  // 2048 rows give 15040512 bytes.
  state->stride = width * bytesPerPixel;
  state->pixelFormat = format;
  state->bufferSize = state->stride * height;
  state->ownedData.reset(new std::byte[state->bufferSize]);
  // The fixed seed fills equal-sized frames with the same bytes on every run, so timings can be
  // compared between runs.
  std::mt19937 random(7);
  for (size_t i = 0; i < state->bufferSize; ++i)
    state->ownedData[i] = static_cast<std::byte>(random());
  // Points into the buffer owned by the same state, so it stays valid only while that state keeps
  // ownedData.
  state->data = state->ownedData.get();
  return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

// Prints the mean, not the best, of the timed calls. work runs repetitions + 1 times, since the
// first call stays outside the clock.
void Time(const char* what, int repetitions, const std::function<void()>& work) {
  work();  // warm-up
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repetitions; ++i) work();
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;
  std::printf("%-44s %8.2f ms\n", what, elapsed.count() / repetitions);
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
  const size_t width = 2448, height = 2048;
  ImagePtr mono8 = MakeFrame(PixelFormat_Mono8, width, height, 1);
  ImagePtr mono16 = MakeFrame(PixelFormat_Mono16, width, height, 2);
  ImagePtr rgb8 = MakeFrame(PixelFormat_RGB8, width, height, 3);
  ImagePtr polarized8 = MakeFrame(PixelFormat_Polarized8, width, height, 1);
  ImagePtr colourPolarized8 = MakeFrame(PixelFormat_BayerRGPolarized8, width, height, 1);

  // Both selections are set up once here and reused by each run, so their setup is not timed.
  ImageStatistics grey;
  grey.SetChannelStatus(GREY, true);
  ImageStatistics all;
  all.SetAll(true);
  std::printf("2448 x 2048, mean of %d runs\n", repetitions);
  Time("statistics Mono8 GREY", repetitions, [&] { mono8->CalculateStatistics(grey); });
  Time("statistics RGB8 all channels", repetitions, [&] { rgb8->CalculateStatistics(all); });
  // The returned image is discarded inside the lambda, so releasing it counts towards the figure.
  Time("scale Mono8 x0.5", repetitions,
       [&] { ImageUtility::CreateScaled(mono8, ImageUtility::NEAREST_NEIGHBOR, 0.5); });
  Time("scale RGB8 x1.5", repetitions,
       [&] { ImageUtility::CreateScaled(rgb8, ImageUtility::NEAREST_NEIGHBOR, 1.5); });
  Time("normalise Mono16 -> Mono8", repetitions,
       [&] { ImageUtility::CreateNormalized(mono16, PixelFormat_Mono8); });
  Time("heat map Mono8", repetitions, [&] { ImageUtilityHeatmap::CreateHeatmap(mono8); });
  // The settings object is built inside the lambda, so constructing it is timed too.
  Time("colour correction RGB8 (defaults)", repetitions,
       [&] { ImageUtilityCCM::CreateColorCorrected(rgb8, CCMSettings()); });
  Time("AoLP Polarized8", repetitions, [&] { ImageUtilityPolarization::CreateAolp(polarized8); });
  Time("AoLP BayerRGPolarized8 (demosaiced)", repetitions,
       [&] { ImageUtilityPolarization::CreateAolp(colourPolarized8); });
  return 0;
}
