// The simulated camera's features: Emulated I/O lines, user outputs, counters and action commands.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

namespace Corvex::transport::sim
{

void SimCamera::AddDigitalIOControl(RegisterMap& r)
{
    // -- Digital I/O with emulated input lines --
    r.Category("DigitalIOControl",
               {"LineSelector", "LineMode", "LineInverter", "LineStatus", "LineStatusAll", "UserOutputSelector",
                "UserOutputValue", "LineSimulatedLevel", "LineSimulatedPulse"});
    // The limits 0 to 3 keep the selector a valid index for lineInverter, which the handlers below
    // use directly.
    r.Enumeration("LineSelector",
                  FeatureOptions{.selected = {"LineMode", "LineInverter", "LineStatus", "LineSimulatedLevel",
                                              "LineSimulatedPulse"}},
                  {{"Line0", 0}, {"Line1", 1}, {"Line2", 2}, {"Line3", 3}}, Getter(&Settings::lineSelector),
                  Setter(Setting<int64_t>{&Settings::lineSelector, 0, 3}));
    r.Enumeration("LineMode", kReadOnly, {{"Input", 0}, {"Output", 1}}, [this] {
        std::lock_guard lock(m_mutex);
        // The direction follows from the line number and is not stored: 0 and 1 are inputs, 2 and
        // 3 outputs.
        return int64_t{m_settings->lineSelector >= 2 ? 1 : 0};
    });
    r.Boolean(
        "LineInverter", kReadWrite,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->lineInverter[m_settings->lineSelector];
        },
        [this](bool v) {
            std::lock_guard lock(m_mutex);
            m_settings->lineInverter[m_settings->lineSelector] = v;
        });
    // Takes no lock itself, so the caller must hold m_mutex. Outputs are offset by two, which
    // makes UserOutput0 drive Line2 and UserOutput1 drive Line3.
    auto lineStatus = [this](int line) {
        const auto& s = *m_settings;
        const bool raw = line >= 2 ? s.userOutput[line - 2] : m_lineLevel[line];
        // On two booleans, != acts as exclusive or: a low line with its inverter on reads as high,
        // and a high one as low.
        return raw != s.lineInverter[line];
    };
    r.Boolean("LineStatus", kReadOnly, [this, lineStatus] {
        std::lock_guard lock(m_mutex);
        return lineStatus(static_cast<int>(m_settings->lineSelector));
    });
    r.Integer("LineStatusAll", kReadOnly, [this, lineStatus] {
        // One lock spans all four lines, so the bits belong to the same moment. Bit n is line n:
        // Line0 and Line3 high give 1 + 8 = 9.
        std::lock_guard lock(m_mutex);
        int64_t all = 0;
        for (int line = 0; line < 4; ++line)
            all |= int64_t{lineStatus(line)} << line;
        return all;
    });
    r.Enumeration("UserOutputSelector", FeatureOptions{.selected = {"UserOutputValue"}},
                  {{"UserOutput0", 0}, {"UserOutput1", 1}}, Getter(&Settings::userOutputSelector),
                  Setter(Setting<int64_t>{&Settings::userOutputSelector, 0, 1}));
    r.Boolean(
        "UserOutputValue", kReadWrite,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->userOutput[m_settings->userOutputSelector];
        },
        [this](bool v) {
            std::lock_guard lock(m_mutex);
            m_settings->userOutput[m_settings->userOutputSelector] = v;
        });
    // The electrical level at an input line of the simulated camera; changing it
    // makes the edges that triggers and counters see.
    r.Boolean(
        "LineSimulatedLevel",
        FeatureOptions{.description = "Level driven onto the selected input line (simulation).", .vendor = true},
        [this] {
            std::lock_guard lock(m_mutex);
            return m_lineLevel[m_settings->lineSelector];
        },
        [this](bool v) {
            // Declared outside the inner block because both are needed after the lock is released.
            int line;
            bool changed;
            {
                std::lock_guard lock(m_mutex);
                line = static_cast<int>(m_settings->lineSelector);
                if (line >= 2)
                    Fail(GENICAM_ERR_ACCESS, "Only input lines (Line0, Line1) can be driven.");
                // Compared before the new level is stored; writing the level a line already has
                // must not produce an edge.
                changed = m_lineLevel[line] != v;
                m_lineLevel[line] = v;
            }
            // LineEdge is called without m_mutex held and is given the electrical level, before
            // any inversion by LineInverter.
            if (changed)
                LineEdge(line, v);
        });
    r.Command(
        "LineSimulatedPulse",
        FeatureOptions{.description = "A short high pulse on the selected input line (simulation).", .vendor = true},
        [this] {
            int line;
            {
                std::lock_guard lock(m_mutex);
                // The line is copied once, so both edges go to the same input even if LineSelector
                // is changed between the two locked sections.
                line = static_cast<int>(m_settings->lineSelector);
                if (line >= 2)
                    Fail(GENICAM_ERR_ACCESS, "Only input lines (Line0, Line1) can be driven.");
                // A line that is already high has no rising edge to give. Returning here also
                // leaves it high, where carrying on would pull it low at the end.
                if (m_lineLevel[line])
                    return;
                m_lineLevel[line] = true;
            }
            LineEdge(line, true);
            {
                // The level is dropped before the falling edge is reported, just as it was raised
                // before the rising one, so the stored level is changed ahead of each report.
                std::lock_guard lock(m_mutex);
                m_lineLevel[line] = false;
            }
            LineEdge(line, false);
        });

    // -- Counters --
    r.Category("CounterAndTimerControl",
               {"CounterSelector", "CounterEventSource", "CounterDuration", "CounterValue", "CounterReset"});
    // The limits 0 and 1 keep the index valid for the three per-counter arrays used below: event
    // source, duration and count.
    r.Enumeration("CounterSelector",
                  FeatureOptions{.selected = {"CounterEventSource", "CounterDuration", "CounterValue", "CounterReset"}},
                  {{"Counter0", 0}, {"Counter1", 1}}, Getter(&Settings::counterSelector),
                  Setter(Setting<int64_t>{&Settings::counterSelector, 0, 1}));
    r.Enumeration(
        "CounterEventSource", kReadWrite, {{"Off", 0}, {"Line0", 1}, {"ExposureStart", 2}, {"ExposureEnd", 3}},
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->counterEventSource[m_settings->counterSelector];
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            m_settings->counterEventSource[m_settings->counterSelector] = v;
        });
    // The upper limit is 2^32 = 4294967296. The shift is done on int64_t because shifting a 32-bit
    // int by 32 places is undefined.
    r.Integer(
        "CounterDuration", kReadWrite,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->counterDuration[m_settings->counterSelector];
        },
        [this](int64_t v) {
            if (v < 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "CounterDuration is out of range.");
            std::lock_guard lock(m_mutex);
            m_settings->counterDuration[m_settings->counterSelector] = v;
        },
        IntLimits{.min = ConstantInt(0), .max = ConstantInt(int64_t{1} << 32)});
    // Reads the live count, and a write presets it, so counting need not start at zero. The count
    // belongs to the camera and not to m_settings.
    r.Integer(
        "CounterValue", kReadWrite,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_counterValue[m_settings->counterSelector];
        },
        [this](int64_t v) {
            if (v < 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "CounterValue is out of range.");
            std::lock_guard lock(m_mutex);
            m_counterValue[m_settings->counterSelector] = v;
        },
        IntLimits{.min = ConstantInt(0), .max = ConstantInt(int64_t{1} << 32)});
    // Clears the selected counter only; its event source and duration stay as set.
    r.Command("CounterReset", kReadWrite, [this] {
        std::lock_guard lock(m_mutex);
        m_counterValue[m_settings->counterSelector] = 0;
    });

    // -- Action commands --
    r.Category("ActionControl", {"ActionDeviceKey", "ActionSelector", "ActionGroupKey", "ActionGroupMask"});
    // Keys and masks use the full unsigned 32-bit range. Held in int64_t, 0xFFFFFFFF stays
    // positive at 4294967295.
    AddInteger(r, "ActionDeviceKey", FeatureOptions{.representation = "HexNumber"},
               {&Settings::actionDeviceKey, 0, 0xFFFFFFFF});
    // With one action there is no selector to store: reads give 0, other values are refused, and
    // the group key and mask are plain single fields rather than arrays.
    r.Integer(
        "ActionSelector", FeatureOptions{.selected = {"ActionGroupKey", "ActionGroupMask"}}, ConstantInt(0),
        [](int64_t v) {
            if (v != 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "The camera has one action (0).");
        },
        IntLimits{.min = ConstantInt(0), .max = ConstantInt(0)});
    AddInteger(r, "ActionGroupKey", FeatureOptions{.representation = "HexNumber"},
               {&Settings::actionGroupKey, 0, 0xFFFFFFFF});
    AddInteger(r, "ActionGroupMask", FeatureOptions{.representation = "HexNumber"},
               {&Settings::actionGroupMask, 0, 0xFFFFFFFF});
}

}  // namespace Corvex::transport::sim
