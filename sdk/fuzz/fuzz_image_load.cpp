// libFuzzer target for every image decoder. The first input byte picks the
// decoder (0 PNM, 1 BMP, 2 JPEG, 3 TIFF, 4 JPEG 2000, 5 PNG, 6 the library's
// own format), the rest is the file. Build and run:
//   CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DPYCORV_FUZZ=ON -DPYCORV_BUILD_TESTS=OFF
//   cmake --build build-fuzz --target fuzz_image_load
//   sdk/fuzz/make_seeds.sh build/bin/corvex_image_tool seeds
//   build-fuzz/bin/fuzz_image_load -max_total_time=300 -rss_limit_mb=4096 seeds

#include "Corvex/Exception.h"
#include "image/files/ImageFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static constexpr Corvex::ImageFileFormat kFormats[] = {Corvex::PGM,  Corvex::BMP,      Corvex::JPEG,
                                                           Corvex::TIFF, Corvex::JPEG2000, Corvex::PNG};
    const unsigned pick = data[0] % (std::size(kFormats) + 1);
    const bool own = pick == std::size(kFormats);
    try
    {
        Corvex::internal::files::DecodeImage({data + 1, size - 1}, own ? Corvex::PGM : kFormats[pick], own);
    }
    catch (const Corvex::Exception&)
    {
    }
    return 0;
}
