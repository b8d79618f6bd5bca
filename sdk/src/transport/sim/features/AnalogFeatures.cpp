// The simulated camera's features: Gain, black level, gamma, white balance and the look-up table.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

#include <algorithm>
#include <cstring>

namespace Corvex::transport::sim
{

// Registers the analog and look-up-table nodes of the simulated camera. The handlers written out
// here read and write m_settings under m_mutex, and their writes advance m_generation once the new
// value is stored. Selector nodes hold an index that the value nodes apply at the moment of
// access, so a host sets the selector first and the value after it. GainAuto and BalanceWhiteAuto
// decide whether their manual counterparts accept a write. The white balance nodes exist only on
// colour models, and the category list is chosen to match.
void SimCamera::AddAnalogControl(RegisterMap& r)
{
    const bool color = m_model.color;
    // -- Analog --
    r.Category("AnalogControl",
               color ? std::vector<std::string>{"GainSelector", "Gain", "GainAuto", "BlackLevelSelector", "BlackLevel",
                                                "Gamma", "GammaEnable", "BalanceRatioSelector", "BalanceRatio",
                                                "BalanceWhiteAuto"}
                     : std::vector<std::string>{"GainSelector", "Gain", "GainAuto", "BlackLevelSelector", "BlackLevel",
                                                "Gamma", "GammaEnable"});
    r.Enumeration("GainSelector", kReadWrite, {{"All", 0}}, ConstantInt(0), [](int64_t) {});
    r.Float(
        "Gain", FeatureOptions{.unit = "dB"}, Getter(&Settings::gain),
        [this](double v) {
            // The test is written as a negated range so that NaN fails too: every ordered
            // comparison with NaN is false, and "v < 0.0 || v > 24.0" would let it through.
            if (!(v >= 0.0 && v <= 24.0))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Gain " + std::to_string(v) + " is out of range.");
            std::lock_guard lock(m_mutex);
            // Only Continuous (2) locks the manual value; Off and Once leave it writable. The mode
            // is checked under the same lock as the store, so it cannot change between the two.
            if (m_settings->gainAuto == 2)
                Fail(GENICAM_ERR_ACCESS, "Gain is controlled by GainAuto.");
            m_settings->gain = v;
            ++m_generation;
        },
        FloatLimits{.min = [] { return 0.0; }, .max = [] { return 24.0; }});
    r.Enumeration("GainAuto", kReadWrite, {{"Off", 0}, {"Once", 1}, {"Continuous", 2}}, Getter(&Settings::gainAuto),
                  Setter(Setting<int64_t>{.field = &Settings::gainAuto, .onChange = &SimCamera::ApplyAutoNoLock}));
    r.Enumeration("BlackLevelSelector", kReadWrite, {{"All", 0}}, ConstantInt(0), [](int64_t) {});
    AddFloat(r, "BlackLevel", FeatureOptions{.unit = "%"}, {&Settings::blackLevel, 0.0, 10.0});
    AddFloat(r, "Gamma", kReadWrite, {&Settings::gamma, 0.25, 4.0});
    AddBoolean(r, "GammaEnable", kReadWrite, &Settings::gammaEnable);
    if (color)
    {
        // The limits 0 and 1 keep the stored selector a valid index for balanceRatio, which the
        // BalanceRatio handlers use without a check of their own.
        r.Enumeration("BalanceRatioSelector", FeatureOptions{.selected = {"BalanceRatio"}}, {{"Red", 0}, {"Blue", 1}},
                      Getter(&Settings::balanceRatioSelector),
                      Setter(Setting<int64_t>{&Settings::balanceRatioSelector, 0, 1}));
        r.Float(
            "BalanceRatio", kReadWrite,
            [this] {
                std::lock_guard lock(m_mutex);
                return m_settings->balanceRatio[m_settings->balanceRatioSelector];
            },
            [this](double v) {
                // As with Gain, this form of the test also refuses NaN.
                if (!(v >= 0.25 && v <= 8.0))
                    Fail(GENICAM_ERR_OUT_OF_RANGE, "BalanceRatio is out of range.");
                std::lock_guard lock(m_mutex);
                if (m_settings->balanceWhiteAuto == 2)
                    Fail(GENICAM_ERR_ACCESS, "BalanceRatio is controlled by BalanceWhiteAuto.");
                m_settings->balanceRatio[m_settings->balanceRatioSelector] = v;
                ++m_generation;
            },
            FloatLimits{.min = [] { return 0.25; }, .max = [] { return 8.0; }});
        r.Enumeration(
            "BalanceWhiteAuto", kReadWrite, {{"Off", 0}, {"Once", 1}, {"Continuous", 2}},
            Getter(&Settings::balanceWhiteAuto),
            Setter(Setting<int64_t>{.field = &Settings::balanceWhiteAuto, .onChange = &SimCamera::ApplyAutoNoLock}));
    }

    // -- LUT --
    r.Category("LUTControl", {"LUTSelector", "LUTEnable", "LUTIndex", "LUTValue", "LUTValueAll"});
    r.Enumeration("LUTSelector", FeatureOptions{.selected = {"LUTEnable", "LUTIndex", "LUTValue", "LUTValueAll"}},
                  {{"LUT1", 0}}, ConstantInt(0), [](int64_t) {});
    AddBoolean(r, "LUTEnable", kExpert, &Settings::lutEnable);
    // The range 0 to 255 matches the 256 table entries and is what keeps lut[lutIndex] in bounds
    // in the LUTValue handlers.
    AddInteger(r, "LUTIndex", FeatureOptions{.visibility = "Expert", .selected = {"LUTValue"}},
               {&Settings::lutIndex, 0, 255});
    r.Integer(
        "LUTValue", kExpert,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->lut[m_settings->lutIndex];
        },
        [this](int64_t v) {
            if (v < 0 || v > 255)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "LUTValue is out of range.");
            std::lock_guard lock(m_mutex);
            m_settings->lut[m_settings->lutIndex] = v;
            ++m_generation;
        },
        IntLimits{.min = ConstantInt(0), .max = ConstantInt(255)});
    // The whole table is exposed as 1024 bytes, one 32-bit word in host byte order per entry:
    // entry 10 occupies bytes 40 to 43. LUTIndex plays no part here.
    r.Register(
        "LUTValueAll", kExpert, 256 * 4,
        [this](std::byte* out, size_t) {
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < 256; ++i)
            {
                const auto v = static_cast<uint32_t>(m_settings->lut[i]);
                // Copying bytes avoids any demand on the alignment of the caller's buffer.
                std::memcpy(out + 4 * i, &v, 4);
            }
        },
        [this](const std::byte* in, size_t) {
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < 256; ++i)
            {
                uint32_t v;
                std::memcpy(&v, in + 4 * i, 4);
                // Too large a word is clamped, not refused as in LUTValue: 300 is stored as 255. A
                // bulk write therefore never stops halfway through the table.
                m_settings->lut[i] = std::min<uint32_t>(v, 255);
            }
            // One step covers all 256 entries, and it is taken before the lock is released, so the
            // new table and the new generation appear together.
            ++m_generation;
        });
}

}  // namespace Corvex::transport::sim
