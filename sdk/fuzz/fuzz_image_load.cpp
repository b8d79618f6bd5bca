// libFuzzer target for every image decoder. The first input byte picks the
// decoder, the rest is the file. Build with clang and -DPYCORV_FUZZ=ON.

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
