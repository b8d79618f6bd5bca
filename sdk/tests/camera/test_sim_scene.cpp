// The simulated camera's scene and sensor model: the chart's colours survive
// the mosaic and demosaicing, brightness follows exposure and gain up to
// saturation, noise follows the signal and the gain, frames are reproducible.

#include "Corvex/Camera.h"
#include "Corvex/GenApi/IValue.h"
#include "Corvex/GenApi/NodeMap.h"
#include "Corvex/Image.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"
#include "transport/sim/SceneRenderer.h"
#include "transport/sim/SimCamera.h"

#include "CameraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace Corvex;
using namespace Corvex::transport;
using namespace Corvex::transport::sim;

namespace
{

// The settings, the camera model and the chart rectangles all use this size. They must agree, or
// the tests would measure the wrong part of the image.
constexpr size_t kSensorW = 640;
constexpr size_t kSensorH = 480;

// The region covers the full sensor unless a test narrows it. The fixed seed makes the noise
// repeatable from one render to the next.
SceneSettings Settings(const char* format)
{
    SceneSettings s;
    s.format = internal::FindPixelFormatByName(format);
    s.sensorWidth = s.width = kSensorW;
    s.sensorHeight = s.height = kSensorH;
    s.seed = 7;
    return s;
}

// Builds a new renderer for each frame, so two equal results depend only on the settings and the
// frame id, not on what was rendered earlier.
std::vector<std::byte> Render(const SceneSettings& s, uint64_t frameId)
{
    SceneRenderer renderer(s);
    std::vector<std::byte> frame(renderer.ImageBytes());
    renderer.Render(frameId, frame.data());
    return frame;
}

// Makes an Image that owns a copy of the bytes, so the buffer they came from can go away. The
// bytes must match the format and region in s, because the stride is computed from those.
ImagePtr Wrap(const SceneSettings& s, std::vector<std::byte> bytes)
{
    auto state = std::make_unique<internal::ImageState>();
    state->width = s.width;
    state->height = s.height;
    state->pixelFormat = s.format->format;
    state->stride = internal::RowBytes(*s.format, s.width);
    state->bufferSize = state->imageSize = bytes.size();
    state->ownedData = std::make_unique<std::byte[]>(bytes.size());
    std::memcpy(state->ownedData.get(), bytes.data(), bytes.size());
    // Points into the block the state itself owns. Moving the unique_ptr into the Image leaves
    // that block in place, so the pointer stays valid.
    state->data = state->ownedData.get();
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

// Mean and standard deviation of one channel of a 16-bit image over a rectangle shrunk by margin.
struct Stats
{
    double mean = 0, stddev = 0;
};

// Reads samples as 16-bit values, so callers convert or render to a 16-bit format first. The
// rectangle must be wider and higher than twice the margin: with no pixels left there is no mean
// to compute.
Stats Measure(const ImagePtr& image, SensorRect r, size_t channel, size_t margin)
{
    const size_t channels = image->GetNumChannels();
    const auto* base = static_cast<const std::byte*>(image->GetData());
    double sum = 0, sum2 = 0;
    size_t n = 0;
    for (size_t y = r.y + margin; y < r.y + r.height - margin; ++y)
    {
        // The stride is in bytes, so the row address is computed on the byte pointer before the
        // cast.
        const auto* row = reinterpret_cast<const uint16_t*>(base + y * image->GetStride());
        for (size_t x = r.x + margin; x < r.x + r.width - margin; ++x)
        {
            const double v = row[x * channels + channel];
            sum += v, sum2 += v * v, ++n;
        }
    }
    const double mean = sum / static_cast<double>(n);
    // Variance is the mean of the squares minus the square of the mean: samples 10 and 14 give 148
    // - 144 = 4, a deviation of 2. On a flat area rounding can push this slightly below zero, and
    // the clamp keeps sqrt from returning NaN.
    return {mean, std::sqrt(std::max(0.0, sum2 / static_cast<double>(n) - mean * mean))};
}

// Hue in degrees and saturation (0..1) of a linear RGB triple, as HSV defines them.
std::pair<double, double> HueSaturation(double r, double g, double b)
{
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double chroma = max - min;
    // Covers greys and black. They have no hue, and for black the division by max below would be
    // by zero.
    if (chroma <= 0)
        return {0.0, 0.0};
    double hue;
    // Adding 6 before fmod keeps hues just below red positive: (1, 0, 0.5) gives 5.5, or 330
    // degrees. With green largest, (0.2, 0.4, 0.1) gives 100 degrees and saturation 0.75.
    if (max == r)
        hue = std::fmod((g - b) / chroma + 6.0, 6.0);
    else if (max == g)
        hue = (b - r) / chroma + 2.0;
    else
        hue = (r - g) / chroma + 4.0;
    return {hue * 60.0, chroma / max};
}

// Hue is a circle, so the shorter way round counts: 358 and 2 are 4 degrees apart, not 356.
double HueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

// Collects the frames of a camera into buffers of its payload size.
class FrameSink : public IStreamSink
{
public:
    explicit FrameSink(size_t size) : m_memory(4, std::vector<std::byte>(size))
    {
        for (size_t i = 0; i < m_memory.size(); ++i)
            m_buffers.push_back(StreamBuffer{m_memory[i].data(), size, i});
    }
    // Buffers are handed out once each, in order, and null follows after the fourth. Delivered
    // frames are therefore not overwritten while the camera keeps running.
    StreamBuffer* AcquireBuffer(size_t minimumSize) override
    {
        std::lock_guard lock(m_mutex);
        if (m_next == m_buffers.size() || m_buffers[m_next].size < minimumSize)
            return nullptr;
        return &m_buffers[m_next++];
    }
    void Deliver(StreamBuffer& buffer, const FrameInfo& info) override
    {
        std::lock_guard lock(m_mutex);
        m_frames.emplace_back(&buffer, info);
        m_cv.notify_all();
    }
    void FrameLost() override {}
    // Returns whatever has arrived after at most 20 seconds, which may be fewer than n frames, so
    // callers must check the size before indexing.
    std::vector<std::pair<StreamBuffer*, FrameInfo>> Wait(size_t n)
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_frames.size() >= n; });
        return m_frames;
    }

private:
    std::vector<std::vector<std::byte>> m_memory;
    std::vector<StreamBuffer> m_buffers;
    size_t m_next = 0;
    std::vector<std::pair<StreamBuffer*, FrameInfo>> m_frames;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

CameraModel ColorModel()
{
    CameraModel m;
    m.color = true;
    m.sensorWidth = kSensorW;
    m.sensorHeight = kSensorH;
    m.serialNumber = "21084177";
    m.deviceId = "VCAM-21084177";
    return m;
}

}  // namespace

TEST(SimScene, DemosaicedFrameShowsTheChartsColours)
{
    SimCamera camera(ColorModel());
    camera.Open();
    camera.WriteInt("AcquisitionFrameRateEnable", 0);
    camera.WriteInt("PixelFormat", internal::FindPixelFormatByName("BayerRG16")->pfnc);
    camera.WriteInt("BalanceWhiteAuto", 1);  // once: neutral greys
    // Created after the pixel format is written, because 16-bit samples double the payload
    // compared with an 8-bit format.
    FrameSink sink(camera.PayloadSize());
    camera.GetStream(0).Start(sink);
    camera.Execute("AcquisitionStart");
    const auto frames = sink.Wait(1);
    camera.Execute("AcquisitionStop");
    camera.GetStream(0).Stop();
    ASSERT_FALSE(frames.empty());

    SceneSettings s = Settings("BayerRG16");
    // Copies the image bytes only. The settings in s must describe the same format and region as
    // the camera, since Wrap takes the geometry from them.
    std::vector<std::byte> raw(frames[0].first->data, frames[0].first->data + frames[0].second.imageSize);
    const ImagePtr rgb = Wrap(s, std::move(raw))->Convert(PixelFormat_RGB16, BILINEAR);
    for (size_t i = 0; i < kChartPatches.size(); ++i)
    {
        const auto& patch = kChartPatches[i];
        SCOPED_TRACE(patch.name);
        // The margin of 3 pixels used below keeps out the patch edges, where bilinear
        // interpolation mixes in neighbouring colours.
        const auto rect = ChartPatchRect(i, kSensorW, kSensorH);
        const double r = Measure(rgb, rect, 0, 3).mean;
        const double g = Measure(rgb, rect, 1, 3).mean;
        const double b = Measure(rgb, rect, 2, 3).mean;
        const auto [hue, saturation] = HueSaturation(r, g, b);
        // The patch colours are sRGB-encoded, so they are made linear before being compared with
        // the sensor's linear values. Hue and saturation do not change when all channels are
        // scaled alike, so overall brightness plays no part.
        const auto [wantHue, wantSaturation] =
            HueSaturation(SrgbToLinear(patch.srgb[0]), SrgbToLinear(patch.srgb[1]), SrgbToLinear(patch.srgb[2]));
        // A grey patch has no meaningful hue, so only its lack of colour is checked.
        if (wantSaturation == 0)
            EXPECT_LT(saturation, 0.03);
        else
        {
            EXPECT_LT(HueDistance(hue, wantHue), 4.0) << hue << " vs " << wantHue;
            EXPECT_NEAR(saturation, wantSaturation, 0.05);
        }
    }
}

TEST(SimScene, MeanFollowsExposureTimesGainUntilSaturation)
{
    // The "grey 47" patch: 0.18 of full scale at the reference, for a mono 16-bit sensor.
    const size_t grey = 21;
    const auto rect = ChartPatchRect(grey, kSensorW, kSensorH);
    SceneSettings reference = Settings("Mono16");
    const double base = Measure(Wrap(reference, Render(reference, 0)), rect, 0, 2).mean;
    EXPECT_NEAR(base / 65535.0, SrgbToLinear(120), 0.06);
    struct Case
    {
        double exposure, gainDb;
    };
    // Exposure and gain multiply. Half the exposure with 6.0206 dB returns to the base level,
    // 12.0412 dB is a factor of 4, and the last case asks for 16 times the base, which is beyond
    // full scale.
    for (const Case c : {Case{0.25, 0}, Case{0.5, 6.0206}, Case{2, 0}, Case{1, 12.0412}, Case{8, 6.0206}})
    {
        SCOPED_TRACE(::testing::Message() << c.exposure << "x, " << c.gainDb << " dB");
        SceneSettings s = reference;
        s.relativeExposure = c.exposure;
        s.gainDb = c.gainDb;
        // The min stands for saturation: 16 times a level near 0.18 would be about 2.9 times full
        // scale, so the expected mean is 65535.
        const double expected = std::min(base * c.exposure * std::pow(10.0, c.gainDb / 20), 65535.0);
        EXPECT_NEAR(Measure(Wrap(s, Render(s, 0)), rect, 0, 2).mean, expected, expected * 0.02);
    }
}

TEST(SimScene, NoiseGrowsWithSignalAndGain)
{
    const auto rect = ChartPatchRect(20, kSensorW, kSensorH);  // "grey 63"
    // Renders the same frame id for each combination, so the statistics differ only through
    // exposure and gain.
    auto noiseAt = [&](double exposure, double gainDb) {
        SceneSettings s = Settings("Mono16");
        s.relativeExposure = exposure;
        s.gainDb = gainDb;
        return Measure(Wrap(s, Render(s, 3)), rect, 0, 2);
    };
    const Stats base = noiseAt(1, 0);
    // Shot noise: sqrt(electrons) and read noise, in codes.
    const double electrons = base.mean / 65535.0 * kFullWell;
    // The variance of shot noise equals the number of electrons, and independent noise sources add
    // as variances, hence read noise squared. The last factor converts electrons back to 16-bit
    // codes.
    const double expected = std::sqrt(electrons + kReadNoise * kReadNoise) * 65535.0 / kFullWell;
    EXPECT_NEAR(base.stddev, expected, expected * 0.1);
    // Same mean from less light and more gain: noisier, by about the square root of the gain.
    const Stats amplified = noiseAt(0.25, 12.0412);
    EXPECT_NEAR(amplified.mean, base.mean, base.mean * 0.02);
    // 10000 electrons carry a shot noise of 100. A quarter of the light leaves 2500 with a noise
    // of 50, and the fourfold gain raises that to 200, twice the original at the same mean.
    EXPECT_NEAR(amplified.stddev / base.stddev, 2.0, 0.2);
    // More light at the same gain: noisier in codes, cleaner relative to the signal.
    const Stats brighter = noiseAt(2, 0);
    // Twice the light raises shot noise by about 1.41, comfortably above the 1.3 asked for.
    // Relative to the doubled signal it falls to about 0.71.
    EXPECT_GT(brighter.stddev, base.stddev * 1.3);
    EXPECT_LT(brighter.stddev / brighter.mean, base.stddev / base.mean);
}

TEST(SimScene, FramesAreReproducibleAndTheDiscMoves)
{
    for (const char* format : {"Mono8", "BayerRG8", "BayerRG12p", "Mono10"})
    {
        SCOPED_TRACE(format);
        const SceneSettings s = Settings(format);
        const auto first = Render(s, 20);
        EXPECT_EQ(Render(s, 20), first);
        const auto next = Render(s, 21);
        EXPECT_NE(next, first);
        // Apart from noise, the static scene stays put: the zone plate's mean is the same.
        const ImagePtr a = Wrap(s, first)->Convert(PixelFormat_Mono16, BILINEAR);
        // Converting to Mono16 lets Measure read the 8-bit, packed and mosaic formats alike.
        const ImagePtr b = Wrap(s, next)->Convert(PixelFormat_Mono16, BILINEAR);
        const auto zone = ZonePlateRect(kSensorW, kSensorH);
        EXPECT_NEAR(Measure(a, zone, 0, 0).mean, Measure(b, zone, 0, 0).mean, 200.0);
        // The disc: brighter than the track where it is, kDiscStep pixels further right a frame later.
        const auto track = TrackRect(kSensorW, kSensorH);
        // Takes the track's brightness from the first 8 columns of a 4-row band at mid-height,
        // then returns the first column more than 1.3 times as bright. The disc must not touch
        // those 8 columns, or the reference itself would be too bright. Without a match the result
        // is the sensor width.
        auto discLeftEdge = [&](const ImagePtr& image) {
            const SensorRect band{0, track.y + track.height / 2 - 2, 8, 4};
            const double trackLevel = Measure(image, band, 0, 0).mean;
            for (size_t x = 0; x < kSensorW; ++x)
                if (Measure(image, {x, band.y, 1, band.height}, 0, 0).mean > trackLevel * 1.3)
                    return x;
            return kSensorW;
        };
        const size_t edge = discLeftEdge(a);
        // Confirms that the disc was clear of the reference columns, so the measured edge can be
        // relied on.
        EXPECT_GT(edge, 8u);
        EXPECT_NEAR(static_cast<double>(discLeftEdge(b)), static_cast<double>(edge + kDiscStep), 1.0);
    }
}

TEST(SimScene, RgbFramesShowWhatTheMosaicRecords)
{
    // The RGB frame is the Bayer frame's scene with all three colours at every pixel: the same chart
    // patch levels as the demosaicked mosaic; BGR is the same frame in the other order, noise included.
    const SceneSettings rgbSettings = Settings("RGB8");
    const SceneSettings bgrSettings = Settings("BGR8");
    const SceneSettings bayerSettings = Settings("BayerRG8");
    const auto rgbBytes = Render(rgbSettings, 4);
    // Rows carry no padding: 640 * 480 * 3 = 921600 bytes. The swap loop below needs this, since
    // it steps through the whole frame three bytes at a time.
    ASSERT_EQ(rgbBytes.size(), kSensorW * kSensorH * 3);
    EXPECT_EQ(Render(rgbSettings, 4), rgbBytes);
    EXPECT_NE(Render(rgbSettings, 5), rgbBytes);
    auto bgrBytes = Render(bgrSettings, 4);
    for (size_t i = 0; i < bgrBytes.size(); i += 3)
        std::swap(bgrBytes[i], bgrBytes[i + 2]);
    // After exchanging the first and third byte of each pixel the frames are identical byte for
    // byte, so the noise belongs to the colour channel and not to its position in memory.
    EXPECT_EQ(bgrBytes, rgbBytes);

    const ImagePtr rgb = Wrap(rgbSettings, rgbBytes)->Convert(PixelFormat_RGB16);
    const ImagePtr mosaic = Wrap(bayerSettings, Render(bayerSettings, 4))->Convert(PixelFormat_RGB16, BILINEAR);
    for (size_t i = 0; i < kChartPatches.size(); ++i)
    {
        SCOPED_TRACE(kChartPatches[i].name);
        const auto rect = ChartPatchRect(i, kSensorW, kSensorH);
        // The comparison is between patch means, not pixels, because the two frames have different
        // noise. The allowance is 1 % of full scale, about 655 codes.
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(Measure(rgb, rect, c, 3).mean, Measure(mosaic, rect, c, 3).mean, 0.01 * 65535) << c;
    }
    // The red patch is red and the blue one blue.
    auto mean = [&](size_t patch, size_t c) {
        return Measure(rgb, ChartPatchRect(patch, kSensorW, kSensorH), c, 3).mean;
    };
    EXPECT_GT(mean(0, 0), 3 * mean(0, 1));
    EXPECT_GT(mean(5, 2), 2 * mean(5, 0));
}

TEST(SimScene, RegionOfInterestIsACropOfTheSensorsScene)
{
    SceneSettings full = Settings("Mono16");
    full.relativeExposure = 0.5;
    SceneSettings crop = full;
    // Pixel (0, 0) of the crop is sensor pixel (64, 48), so the comparison below adds these
    // offsets to each block position. The crop yields 16 by 12 blocks, and averaging 64 pixels per
    // block brings the noise under the tolerance.
    crop.width = 128, crop.height = 96, crop.offsetX = 64, crop.offsetY = 48;
    const ImagePtr whole = Wrap(full, Render(full, 0));
    const ImagePtr part = Wrap(crop, Render(crop, 0));
    // Noise differs; the scene under it is the same: compare 8x8 block means.
    for (size_t by = 0; by < 96; by += 8)
        for (size_t bx = 0; bx < 128; bx += 8)
            ASSERT_NEAR(Measure(part, {bx, by, 8, 8}, 0, 0).mean, Measure(whole, {bx + 64, by + 48, 8, 8}, 0, 0).mean,
                        600.0)
                << bx << "," << by;
}

namespace
{

class CompressedStream : public camera_test::OneCamera
{
protected:
    CompressedStream() : OneCamera("color:640x480") {}

    // Call it between acquisitions: GrabFirst starts and ends its own, so the mode applies to the
    // next frame grabbed.
    void SetCompression(const char* mode)
    {
        dynamic_cast<GenApi::IValue&>(*cam->GetNodeMap().GetNode("ImageCompressionMode")).FromString(mode);
    }

    // The first frame of an acquisition (frame 0: the same scene and noise each time), kept past its release.
    ImagePtr GrabFirst(int64_t& chunkFrameId)
    {
        cam->BeginAcquisition();
        const ImagePtr image = cam->GetNextImage(5000);
        // The chunk's id is read while the camera's image is still held and handed back separately
        // from the copy.
        chunkFrameId = image->GetChunkData().GetFrameID();
        // The copy has to be made before Release, which gives the image back to the camera.
        ImagePtr copy = Image::Create(image);
        image->Release();
        cam->EndAcquisition();
        return copy;
    }
};

}  // namespace

TEST_F(CompressedStream, FramesArriveCodedAndDecodeToThePlainFrame)
{
    cam->ChunkModeActive.SetValue(true);
    cam->ChunkSelector.FromString("FrameID");
    cam->ChunkEnable.SetValue(true);
    int64_t plainChunk = -1, codedChunk = -1;
    const ImagePtr plain = GrabFirst(plainChunk);
    SetCompression("Lossless");
    // Both acquisitions deliver their first frame, so the plain and the coded image show the same
    // scene with the same noise and can be compared exactly.
    const ImagePtr coded = GrabFirst(codedChunk);

    EXPECT_FALSE(plain->IsCompressed());
    EXPECT_TRUE(coded->IsCompressed());
    EXPECT_EQ(coded->GetTLPayloadType(), PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED);
    EXPECT_EQ(coded->GetPixelFormat(), PixelFormat_BayerRG8);
    EXPECT_EQ(coded->GetFrameID(), plain->GetFrameID());
    EXPECT_EQ(codedChunk, plainChunk);  // the chunk trailer follows the coded image
    // Less than 80 % of the plain size: 307200 bytes must shrink to under 245760.
    EXPECT_LT(coded->GetImageSize(), plain->GetImageSize() * 8 / 10);

    const ImagePtr decoded = coded->Convert(PixelFormat_BayerRG8);
    // The sizes must agree before memcmp reads that many bytes from both images.
    ASSERT_EQ(decoded->GetImageSize(), plain->GetImageSize());
    EXPECT_EQ(std::memcmp(decoded->GetData(), plain->GetData(), plain->GetImageSize()), 0);
    // Converting straight from the coded image to RGB must give the same bytes as converting the
    // plain one, so callers need not decode first.
    const ImagePtr rgb = coded->Convert(PixelFormat_RGB8, BILINEAR);
    const ImagePtr expected = plain->Convert(PixelFormat_RGB8, BILINEAR);
    EXPECT_EQ(std::memcmp(rgb->GetData(), expected->GetData(), expected->GetImageSize()), 0);
}
