// Destination forms: whatever the operation, the destination reads afterwards
// as the returning form's result would (pixels, frame data, chunk values), and
// a stream buffer it held goes back to the stream.

#include "Corvex/Camera.h"
#include "Corvex/ChunkData.h"
#include "Corvex/CorvexDefs.h"
#include "Corvex/Image.h"
#include "Corvex/ImageProcessor.h"

#include "../camera/CameraTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace Corvex;

namespace
{

// Runs the returning and the destination form of each image operation on the same camera frame and
// compares the two results. The destination starts out as a second frame from the stream, so a
// correct call must both replace its contents and give up its buffer. Chunks are enabled before
// acquisition starts, since the comparison covers chunk values as well as pixels. A separate test
// without a camera checks that resetting an image leaves an earlier copy of it intact.
class DestinationForms : public camera_test::OneCamera
{
protected:
    DestinationForms() : OneCamera("mono:64x48") {}
};

// Copies the pixels out, so the result stays comparable after the image is changed or released.
std::vector<uint8_t> Bytes(const ImagePtr& image)
{
    const auto* data = static_cast<const uint8_t*>(image->GetData());
    return {data, data + image->GetImageSize()};
}

}  // namespace

TEST_F(DestinationForms, TheDestinationBecomesTheReturningFormsResult)
{
    cam->ChunkModeActive.SetValue(true);
    for (const char* chunk : {"FrameID", "Timestamp"})
    {
        // ChunkEnable acts on the chunk currently selected, so the selector has to be set first on
        // each pass.
        cam->ChunkSelector.FromString(chunk);
        cam->ChunkEnable.SetValue(true);
    }
    // The lambdas below capture the processor by reference, so it has to outlive the operations.
    ImageProcessor processor;
    struct Operation
    {
        const char* name;
        std::function<ImagePtr(const ImagePtr&)> returning;
        std::function<void(const ImagePtr&, ImagePtr&)> into;
    };
    // Each entry passes the same arguments to both forms. CreateNormalized is the exception: its
    // destination form is given no pixel format, yet the format check below still holds it to what
    // the returning form yields.
    const std::vector<Operation> operations = {
        {"Image::Convert", [](const ImagePtr& s) { return s->Convert(PixelFormat_Mono16); },
         [](const ImagePtr& s, ImagePtr& d) { s->Convert(d, PixelFormat_Mono16); }},
        {"ImageProcessor::Convert", [&](const ImagePtr& s) { return processor.Convert(s, PixelFormat_RGB8); },
         [&](const ImagePtr& s, ImagePtr& d) { processor.Convert(s, d, PixelFormat_RGB8); }},
        {"ApplyGamma", [&](const ImagePtr& s) { return processor.ApplyGamma(s, 2.2f); },
         [&](const ImagePtr& s, ImagePtr& d) { processor.ApplyGamma(s, d, 2.2f); }},
        {"CreateScaled",
         [](const ImagePtr& s) { return ImageUtility::CreateScaled(s, ImageUtility::NEAREST_NEIGHBOR, 0.5); },
         [](const ImagePtr& s, ImagePtr& d) { ImageUtility::CreateScaled(s, d, ImageUtility::NEAREST_NEIGHBOR, 0.5); }},
        {"CreateNormalized", [](const ImagePtr& s) { return ImageUtility::CreateNormalized(s, PixelFormat_Mono8); },
         [](const ImagePtr& s, ImagePtr& d) { ImageUtility::CreateNormalized(s, d); }},
        {"CreateHeatmap", [](const ImagePtr& s) { return ImageUtilityHeatmap::CreateHeatmap(s); },
         [](const ImagePtr& s, ImagePtr& d) { ImageUtilityHeatmap::CreateHeatmap(s, d); }},
        {"DeepCopy", [](const ImagePtr& s) { return Image::Create(s); },
         [](const ImagePtr& s, ImagePtr& d) { d->DeepCopy(s); }},
    };
    cam->BeginAcquisition();
    for (const auto& operation : operations)
    {
        SCOPED_TRACE(operation.name);
        const ImagePtr source = cam->GetNextImage(5000);
        ImagePtr destination = cam->GetNextImage(5000);
        // With one and the same frame on both sides, the frame data checks would pass even if
        // nothing had been copied.
        ASSERT_NE(source->GetID(), destination->GetID());
        ASSERT_TRUE(destination->IsInUse());
        // The returning form goes first and leaves the destination alone, so expected depends on
        // the source only.
        const ImagePtr expected = operation.returning(source);
        operation.into(source, destination);

        // The destination has let go of its stream buffer, while the source, which was only read,
        // still holds its own.
        EXPECT_FALSE(destination->IsInUse());
        EXPECT_TRUE(source->IsInUse());
        EXPECT_EQ(destination->GetPixelFormat(), expected->GetPixelFormat());
        EXPECT_EQ(destination->GetWidth(), expected->GetWidth());
        EXPECT_EQ(destination->GetHeight(), expected->GetHeight());
        EXPECT_EQ(Bytes(destination), Bytes(expected));
        // The returned image is checked against the source as well, so the two forms cannot pass
        // by agreeing on the same wrong frame data.
        for (const ImagePtr& image : {expected, destination})
        {
            EXPECT_EQ(image->GetID(), source->GetID());
            EXPECT_EQ(image->GetStreamIndex(), source->GetStreamIndex());
            EXPECT_EQ(image->GetFrameID(), source->GetFrameID());
            EXPECT_EQ(image->GetTimeStamp(), source->GetTimeStamp());
            EXPECT_EQ(image->GetChunkData().GetFrameID(), static_cast<int64_t>(source->GetFrameID()));
            EXPECT_EQ(image->GetChunkData().GetTimestamp(), static_cast<int64_t>(source->GetTimeStamp()));
        }
        // Only the source needs a release here, because the destination's buffer went back during
        // the operation.
        source->Release();
        // The destination keeps its pixels after its old buffer went back and the stream moved on.
        const ImagePtr later = cam->GetNextImage(5000);
        EXPECT_EQ(Bytes(destination), Bytes(expected));
        later->Release();
    }
    cam->EndAcquisition();
}

TEST(DestinationRule, ResetImageGivesAFreshImage)
{
    ImagePtr image = Image::Create();
    std::vector<uint8_t> pixels(16 * 8, 7);
    image->ResetImage(16, 8, 0, 0, PixelFormat_Mono8, pixels.data());
    ImagePtr copy = Image::Create(image);
    // The new image needs 8 * 4 * 2 = 64 bytes, fewer than the 128 held before, so size alone
    // would not force new storage. No pixel pointer is passed this time.
    image->ResetImage(8, 4, 2, 2, PixelFormat_Mono16);
    EXPECT_EQ(image->GetWidth(), 8u);
    EXPECT_EQ(image->GetPixelFormat(), PixelFormat_Mono16);
    EXPECT_EQ(image->GetXOffset(), 2u);
    EXPECT_EQ(image->GetFrameID(), 0u);
    EXPECT_FALSE(image->IsCompressed());
    EXPECT_EQ(Bytes(copy), pixels);  // the copy does not share pixels with what it was copied from
}
