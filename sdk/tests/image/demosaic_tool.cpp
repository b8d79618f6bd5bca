// Test tool: demosaics (converts) a raw pixel file with the library.
//
//   corvex_demosaic_tool INPUT WIDTH HEIGHT SOURCE_FORMAT DEST_FORMAT ALGORITHM OUTPUT
//
// INPUT holds tightly packed rows in SOURCE_FORMAT (e.g. BayerRG8, BayerGB16);
// OUTPUT receives the converted pixels in DEST_FORMAT (e.g. RGB8, RGB16).
// ALGORITHM is a colour-processing name such as BILINEAR or HQ_LINEAR.

#include "Corvex/Exception.h"
#include "Corvex/Image.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace Corvex;

namespace
{

// Matches the whole name, case included, and leaves out untouched when nothing matches, so the
// caller must test the result before using it.
bool AlgorithmByName(std::string_view name, ColorProcessingAlgorithm& out)
{
    static constexpr std::pair<std::string_view, ColorProcessingAlgorithm> names[] = {
        {"DEFAULT", DEFAULT},
        {"NO_COLOR_PROCESSING", NO_COLOR_PROCESSING},
        {"NEAREST_NEIGHBOR", NEAREST_NEIGHBOR},
        {"NEAREST_NEIGHBOR_AVG", NEAREST_NEIGHBOR_AVG},
        {"BILINEAR", BILINEAR},
        {"EDGE_SENSING", EDGE_SENSING},
        {"HQ_LINEAR", HQ_LINEAR},
        {"IPP", IPP},
        {"DIRECTIONAL_FILTER", DIRECTIONAL_FILTER},
        {"RIGOROUS", RIGOROUS},
        {"WEIGHTED_DIRECTIONAL_FILTER", WEIGHTED_DIRECTIONAL_FILTER},
    };
    for (const auto& [n, a] : names)
        if (n == name)
        {
            out = a;
            return true;
        }
    return false;
}

// Exit code 2 marks bad arguments; main uses 1 for failures to read, convert or write.
int Usage()
{
    std::fprintf(stderr, "usage: corvex_demosaic_tool INPUT WIDTH HEIGHT SOURCE_FORMAT DEST_FORMAT ALGORITHM OUTPUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8)
        return Usage();
    // Text that doesn't start with a number parses as 0, so the zero test below rejects it too.
    const size_t width = std::strtoul(argv[2], nullptr, 10);
    const size_t height = std::strtoul(argv[3], nullptr, 10);
    // Both lookups give null for an unknown name, which the combined check below turns into the
    // usage message.
    const auto* source = internal::FindPixelFormatByName(argv[4]);
    const auto* destination = internal::FindPixelFormatByName(argv[5]);
    ColorProcessingAlgorithm algorithm{};
    if (width == 0 || height == 0 || source == nullptr || destination == nullptr ||
        !AlgorithmByName(argv[6], algorithm))
        return Usage();

    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->pixelFormat = source->format;
    state->stride = internal::RowBytes(*source, width);
    state->ownedData = std::make_unique<std::byte[]>(bytes.size());
    std::memcpy(state->ownedData.get(), bytes.data(), bytes.size());
    // Set after ownedData because it borrows that block; moving the state into the image leaves
    // the block's address unchanged.
    state->data = state->ownedData.get();
    // Both sizes come from the length of the file, while the stride comes from the format and
    // width.
    state->bufferSize = state->imageSize = bytes.size();
    const ImagePtr image(BasePtr<IImage>(new Image(std::move(state))));
    try
    {
        // Conversion runs before the output is opened, so an exception here leaves an existing
        // output file untouched.
        const ImagePtr converted = image->Convert(destination->format, algorithm);
        std::ofstream out(argv[7], std::ios::binary);
        out.write(static_cast<const char*>(converted->GetData()),
                  static_cast<std::streamsize>(converted->GetImageSize()));
        // A stream that failed to open stays in a failed state through the write, so this test
        // catches that case as well.
        if (!out)
        {
            std::fprintf(stderr, "cannot write %s\n", argv[7]);
            return 1;
        }
    }
    catch (const Exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
