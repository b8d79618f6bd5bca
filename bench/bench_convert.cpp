// Conversion speed on a 1920x1200 frame: Bayer 8-bit to RGB8 (bilinear and
// Malvar, one and two threads), Mono12p to Mono16, decoding a losslessly
// compressed Bayer frame of the simulated camera's scene (one and two
// threads), rendering that scene, and memcpy of the Mono16 output for scale.
// Prints one "name seconds" line per figure (best of N runs).
//
//   corvex_bench_convert [repeats]

#include "Corvex/Image.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"
#include "image/convert/LosslessCodec.h"
#include "transport/sim/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace Corvex;

namespace {

constexpr size_t kWidth = 1920;
constexpr size_t kHeight = 1200;

ImagePtr MakeImage(PixelFormatEnums format) {
  const auto& info = internal::GetPixelFormatInfo(format);
  auto state = std::make_unique<internal::ImageState>();
  state->width = kWidth;
  state->height = kHeight;
  state->pixelFormat = format;
  state->stride = internal::RowBytes(info, kWidth);
  const size_t size = state->stride * kHeight;
  state->ownedData = std::make_unique<std::byte[]>(size);
  uint32_t seed = 12345;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    state->ownedData[i] = static_cast<std::byte>(seed >> 24);
  }
  state->data = state->ownedData.get();
  state->bufferSize = state->imageSize = size;
  return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

template <class Fn>
double BestOf(int repeats, Fn&& fn) {
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

// Best of runs for one and for two conversion threads, taking turns in short
// series: a disturbance from another process falls on both alike, and within
// a series the conversions follow each other as in a stream or a batch.
template <class Fn>
std::pair<double, double> BestOfPair(int runs, Fn&& fn) {
  constexpr int kSeries = 5;
  double best[2] = {1e9, 1e9};
  for (int done = 0; done < runs; done += kSeries)
    for (unsigned threads : {1u, 2u}) {
      Image::SetNumDecompressionThreads(threads);
      best[threads - 1] = std::min(best[threads - 1], BestOf(std::min(kSeries, runs - done), fn));
    }
  return {best[0], best[1]};
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 20;
  const ImagePtr bayer = MakeImage(PixelFormat_BayerRG8);
  const ImagePtr mono12p = MakeImage(PixelFormat_Mono12p);
  // The destination form reuses nothing, so both forms allocate; the returning form is what users call.
  auto printPair = [&](const char* name, int runs, auto&& convert) {
    const auto [one, two] = BestOfPair(runs, convert);
    std::printf("%s_t1 %.6f\n%s_t2 %.6f\n", name, one, name, two);
  };
  printPair("bayer8_rgb8_bilinear", repeats, [&] { bayer->Convert(PixelFormat_RGB8, BILINEAR); });
  printPair("bayer8_rgb8_hq_linear", std::max(3, repeats / 4),
            [&] { bayer->Convert(PixelFormat_RGB8, HQ_LINEAR); });
  printPair("mono12p_mono16", repeats, [&] { mono12p->Convert(PixelFormat_Mono16); });
  // The simulated camera's frame: rendered (noise and moving disc included), then coded as the camera codes it.
  transport::sim::SceneSettings scene;
  scene.format = &internal::GetPixelFormatInfo(PixelFormat_BayerRG8);
  scene.sensorWidth = scene.width = kWidth;
  scene.sensorHeight = scene.height = kHeight;
  const transport::sim::SceneRenderer renderer(scene);
  std::vector<std::byte> frame(renderer.ImageBytes());
  uint64_t frameId = 0;
  std::printf("scene_render_bayer8 %.6f\n",
              BestOf(repeats, [&] { renderer.Render(frameId++, frame.data()); }));
  const internal::LosslessLayout layout{kWidth, kHeight, 1, 2, 16};
  std::vector<std::byte> payload(internal::LosslessBound(layout));
  std::printf("lossless_encode_bayer8 %.6f\n", BestOf(repeats, [&] {
                payload.resize(internal::LosslessBound(layout));
                payload.resize(internal::EncodeLossless(layout, frame.data(), payload.data()));
              }));
  std::printf("lossless_ratio_bayer8 %.6f\n",
              static_cast<double>(payload.size()) / static_cast<double>(frame.size()));
  auto state = std::make_unique<internal::ImageState>();
  state->width = kWidth;
  state->height = kHeight;
  state->pixelFormat = PixelFormat_BayerRG8;
  state->stride = kWidth;
  state->payloadType = PAYLOAD_TYPE_LOSSLESS_COMPRESSED;
  state->compressed = true;
  state->data = payload.data();
  state->bufferSize = state->imageSize = payload.size();
  const ImagePtr compressed(BasePtr<IImage>(new Image(std::move(state))));
  printPair("lossless_decode_bayer8", repeats, [&] { compressed->Convert(PixelFormat_BayerRG8); });
  // memcpy into a fresh allocation, as a conversion writes into a new image.
  const size_t outBytes = kWidth * kHeight * 2;
  std::vector<std::byte> from(outBytes, std::byte{1});
  std::printf("memcpy_mono16 %.6f\n", BestOf(repeats, [&] {
                auto to = std::make_unique_for_overwrite<std::byte[]>(outBytes);
                std::memcpy(to.get(), from.data(), outBytes);
                asm volatile("" : : "r"(to.get()) : "memory");
              }));
  return 0;
}
