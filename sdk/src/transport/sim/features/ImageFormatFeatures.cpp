// The simulated camera's features: Sensor geometry, region of interest, pixel format, binning and decimation.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

#include "image/PixelFormatTable.h"

#include <string>
#include <vector>

namespace Corvex::transport::sim
{

// Registers the features that decide which part of the sensor is delivered and in what pixel form.
// The values live in m_settings under m_mutex, and the limits are callbacks that work out the room
// left at the time of asking, so region, offset and scaling stay consistent with each other.
// Setters check first and store afterwards, so a refused value changes nothing. The pixel format
// is stored as its PFNC code, from which the read-only pixel features are derived on each read.
void SimCamera::AddImageFormatControl(RegisterMap& r)
{
    const bool color = m_model.color;
    // -- Image format --
    r.Category("ImageFormatControl", {"SensorWidth",
                                      "SensorHeight",
                                      "WidthMax",
                                      "HeightMax",
                                      "Width",
                                      "Height",
                                      "OffsetX",
                                      "OffsetY",
                                      "PixelFormat",
                                      "PixelSize",
                                      "PixelColorFilter",
                                      "PixelDynamicRangeMin",
                                      "PixelDynamicRangeMax",
                                      "BinningSelector",
                                      "BinningHorizontal",
                                      "BinningVertical",
                                      "DecimationHorizontal",
                                      "DecimationVertical",
                                      "ReverseX",
                                      "ReverseY",
                                      "TestPattern",
                                      "ImageCompressionMode"});
    // The sensor's size is fixed when the feature is registered, whereas WidthMax and HeightMax
    // are worked out on each read.
    r.Integer("SensorWidth", kReadOnly, ConstantInt(static_cast<int64_t>(m_model.sensorWidth)));
    r.Integer("SensorHeight", kReadOnly, ConstantInt(static_cast<int64_t>(m_model.sensorHeight)));
    r.Integer("WidthMax", kReadOnly, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(WidthMaxNoLock());
    });
    r.Integer("HeightMax", kReadOnly, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(HeightMaxNoLock());
    });
    // Makes the setters for Width, Height, OffsetX and OffsetY. The flag horizontal picks the axis
    // and isOffset tells which of the axis's two values is being set; the other one is then read
    // from the settings, because size and offset must fit into the maximum together.
    auto geometrySetter = [this](int64_t Settings::*field, int64_t inc, bool horizontal, bool isOffset) {
        return [this, field, inc, horizontal, isOffset](int64_t v) {
            std::lock_guard lock(m_mutex);
            auto& s = *m_settings;
            const int64_t max =
                horizontal ? static_cast<int64_t>(WidthMaxNoLock()) : static_cast<int64_t>(HeightMaxNoLock());
            // The partner on the same axis: the size when an offset is set, the offset when a size
            // is set.
            const int64_t other = isOffset ? (horizontal ? s.width : s.height) : (horizontal ? s.offsetX : s.offsetY);
            const int64_t min = isOffset ? 0 : (horizontal ? kMinWidth : kMinHeight);
            // With a WidthMax of 1920 and an OffsetX of 320, a Width of 1600 passes the upper
            // bound, as 1600 + 320 is exactly 1920, and a larger one is refused.
            if (v < min || v + other > max)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(v) + " is out of range.");
            // Values are refused and not rounded, so what a host reads back is what it wrote. An
            // offset of 0 passes for every increment.
            if (v % inc != 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE,
                     "Value " + std::to_string(v) + " is not a multiple of " + std::to_string(inc) + ".");
            s.*field = v;
            // Advanced while the lock is still held, so the new count and the new geometry become
            // visible together.
            ++m_generation;
        };
    };
    // The maximum shrinks as OffsetX grows, matching the setter's own test. To widen a shifted
    // region to the full picture a host therefore has to set OffsetX to 0 first and Width
    // afterwards.
    r.Integer("Width", FeatureOptions{.unit = "px", .lockable = true}, Getter(&Settings::width),
              geometrySetter(&Settings::width, kWidthInc, true, false),
              IntLimits{.min = ConstantInt(kMinWidth),
                        .max =
                            [this] {
                                // Maximum and offset are read under one lock, so the difference is
                                // not taken from two different states.
                                std::lock_guard lock(m_mutex);
                                return static_cast<int64_t>(WidthMaxNoLock()) - m_settings->offsetX;
                            },
                        .inc = kWidthInc});
    // Same rule as Width on the vertical axis: OffsetY has to be lowered before Height can reach
    // HeightMax.
    r.Integer("Height", FeatureOptions{.unit = "px", .lockable = true}, Getter(&Settings::height),
              geometrySetter(&Settings::height, kHeightInc, false, false),
              IntLimits{.min = ConstantInt(kMinHeight),
                        .max =
                            [this] {
                                std::lock_guard lock(m_mutex);
                                return static_cast<int64_t>(HeightMaxNoLock()) - m_settings->offsetY;
                            },
                        .inc = kHeightInc});
    // At full width this maximum is 0, so Width has to be reduced before the region can move
    // sideways.
    r.Integer("OffsetX", FeatureOptions{.unit = "px", .lockable = true}, Getter(&Settings::offsetX),
              geometrySetter(&Settings::offsetX, kWidthInc, true, true),
              IntLimits{.min = ConstantInt(0),
                        .max =
                            [this] {
                                std::lock_guard lock(m_mutex);
                                return static_cast<int64_t>(WidthMaxNoLock()) - m_settings->width;
                            },
                        .inc = kWidthInc});
    // The vertical counterpart: at full height there is no room to move until Height is reduced.
    r.Integer("OffsetY", FeatureOptions{.unit = "px", .lockable = true}, Getter(&Settings::offsetY),
              geometrySetter(&Settings::offsetY, kHeightInc, false, true),
              IntLimits{.min = ConstantInt(0),
                        .max =
                            [this] {
                                std::lock_guard lock(m_mutex);
                                return static_cast<int64_t>(HeightMaxNoLock()) - m_settings->height;
                            },
                        .inc = kHeightInc});

    std::vector<EnumEntry> formats;
    // The suffixes are joined to the family name, so "10p" becomes BayerRG10p on a colour model
    // and Mono10p otherwise.
    for (const char* bits : {"8", "10", "10p", "12", "12p", "16"})
    {
        // The result is used without a null test, so a suffix added to the list needs an entry in
        // the pixel format table under both family names.
        const auto* fmt = internal::FindPixelFormatByName((color ? "BayerRG" : "Mono") + std::string(bits));
        formats.push_back({std::string(fmt->name), fmt->pfnc});
    }
    // The colour camera also delivers the scene as RGB, as if demosaicked in the camera.
    if (color)
        for (const char* name : {"RGB8", "BGR8"})
            formats.push_back({name, internal::FindPixelFormatByName(name)->pfnc});
    // The entry values are PFNC codes. PixelSize, PixelColorFilter and PixelDynamicRangeMax look
    // the format up again by this code and rely on finding it.
    r.Enumeration("PixelFormat", kLockable, formats, Getter(&Settings::pixelFormat),
                  Setter(Setting<int64_t>{&Settings::pixelFormat}));
    // The value comes straight from the format's bitsPerPixel, so a format of another size needs
    // an entry in this list as well. RGB8, for example, has three components of 8 bits and gives
    // Bpp24.
    r.Enumeration("PixelSize", kReadOnly, {{"Bpp8", 8}, {"Bpp10", 10}, {"Bpp12", 12}, {"Bpp16", 16}, {"Bpp24", 24}},
                  [this] {
                      std::lock_guard lock(m_mutex);
                      const auto* fmt = internal::FindPixelFormatByPfnc(static_cast<uint64_t>(m_settings->pixelFormat));
                      return static_cast<int64_t>(fmt->bitsPerPixel);
                  });
    r.Enumeration("PixelColorFilter", kReadOnly, {{"None", 0}, {"BayerRG", 1}}, [this] {
        std::lock_guard lock(m_mutex);
        const auto* fmt = internal::FindPixelFormatByPfnc(static_cast<uint64_t>(m_settings->pixelFormat));
        // Only a Bayer layout has a colour filter to report; Mono and the RGB and BGR formats all
        // give None.
        return int64_t{fmt->layout == internal::PixelLayout::Bayer ? 1 : 0};
    });
    r.Integer("PixelDynamicRangeMin", kReadOnly, ConstantInt(0));
    // The largest value of one component, not of a whole pixel: 8 bits give 255, 12 bits 4095, and
    // RGB8 also gives 255.
    r.Integer("PixelDynamicRangeMax", kReadOnly, [this] {
        std::lock_guard lock(m_mutex);
        const auto* fmt = internal::FindPixelFormatByPfnc(static_cast<uint64_t>(m_settings->pixelFormat));
        return (int64_t{1} << fmt->bitsPerComponent) - 1;
    });
    // There is a single entry to select, so a write has nothing to store and the value stays 0.
    r.Enumeration("BinningSelector", kReadWrite, {{"All", 0}}, ConstantInt(0), [](int64_t) {});
    // One setter for all four scale factors. The value is checked before the lock is taken because
    // the test needs no camera state.
    auto scaleSetter = [this](int64_t Settings::*field) {
        return [this, field](int64_t v) {
            if (v != 1 && v != 2 && v != 4)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Binning and decimation take 1, 2 or 4.");
            std::lock_guard lock(m_mutex);
            (*m_settings).*field = v;
            // A new factor can leave less picture than the region set earlier needs. Clamping
            // under the same lock keeps others from seeing the new factor together with the old
            // region.
            ClampGeometryNoLock();
            ++m_generation;
        };
    };
    // These limits describe only the range 1 to 4 and so let 3 through; the setter is what refuses
    // it.
    const IntLimits scale{.min = ConstantInt(1), .max = ConstantInt(4)};
    r.Integer("BinningHorizontal", kLockable, Getter(&Settings::binH), scaleSetter(&Settings::binH), scale);
    r.Integer("BinningVertical", kLockable, Getter(&Settings::binV), scaleSetter(&Settings::binV), scale);
    r.Integer("DecimationHorizontal", kLockable, Getter(&Settings::decH), scaleSetter(&Settings::decH), scale);
    r.Integer("DecimationVertical", kLockable, Getter(&Settings::decV), scaleSetter(&Settings::decV), scale);
    // Registered as kReadWrite and not as kLockable, unlike the scale factors above.
    AddBoolean(r, "ReverseX", kReadWrite, &Settings::reverseX);
    AddBoolean(r, "ReverseY", kReadWrite, &Settings::reverseY);
    // The 0 and 2 given to the setter are the first and last entry values; a further pattern needs
    // the upper one raised too.
    r.Enumeration("TestPattern", kReadWrite, {{"Off", 0}, {"Increment", 1}, {"SensorTestPattern", 2}},
                  Getter(&Settings::testPattern), Setter(Setting<int64_t>{&Settings::testPattern, 0, 2}));
    // Lossless: frames travel coded (see image/convert/LosslessCodec.h); images report IsCompressed
    // and Convert decodes them.
    r.Enumeration("ImageCompressionMode", kLockable, {{"Off", 0}, {"Lossless", 1}}, Getter(&Settings::compressionMode),
                  Setter(Setting<int64_t>{&Settings::compressionMode, 0, 1}));
}

}  // namespace Corvex::transport::sim
