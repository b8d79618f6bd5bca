// libFuzzer target for the image-list file format: the input is the file.

#include "Corvex/Exception.h"
#include "image/files/Codecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        for (const auto& image : Corvex::internal::files::DecodeCorvexImageList({data, size}))
            image->GetData();
    }
    catch (const Corvex::Exception&)
    {
    }
    return 0;
}
