// libFuzzer target for the chunk layouts of a payload: the trailers that
// delimit the chunks, then each chunk read as an inference result.

#include "Corvex/ChunkData.h"
#include "Corvex/Exception.h"
#include "acquisition/ChunkTrailer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto inspect = [](const uint8_t* bytes, size_t length) {
        try
        {
            const Corvex::InferenceBoundingBoxResult result(bytes, static_cast<int64_t>(length));
            for (int box = 0; box < result.GetBoxCount(); ++box)
                result.GetBoxAt(static_cast<uint16_t>(box));
            result.GetBoxAt(static_cast<uint16_t>(result.GetBoxCount()));  // one past the end must throw
        }
        catch (const Corvex::Exception&)
        {
        }
    };
    inspect(data, size);
    if (auto chunks = Corvex::acquisition::ParseChunkTrailer({data, size}))
    {
        for (const auto& chunk : *chunks)
            inspect(chunk.bytes.data(), chunk.bytes.size());
    }
    return 0;
}
