#pragma once

// Private to the simulated camera's sources: its constants, the settings a user
// set stores, and Setting, which binds one stored value to a feature.

#include "transport/sim/SimCamera.h"

#include "Internal.h"

#include <array>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace Corvex::transport::sim
{

using Clock = std::chrono::steady_clock;
using internal::Fail;

inline constexpr int64_t kWidthInc = 8;
inline constexpr int64_t kHeightInc = 2;
inline constexpr int64_t kMinWidth = 16;
inline constexpr int64_t kMinHeight = 8;
inline constexpr int kPhases = 256;                            // distinct row contents of the moving scene
inline constexpr double kReferenceExposure = 10000.0;          // us at which the scene fills half the range at 0 dB
inline constexpr int64_t kDefaultThroughput = 10'000'000'000;  // bytes/s of the simulated link

enum TriggerSel
{
    kTrigAcquisitionStart = 0,
    kTrigFrameStart = 1,
    kTrigFrameBurstStart = 2
};
enum TriggerSrc
{
    kSrcSoftware = 0,
    kSrcLine0 = 1,  // .. kSrcLine3 = 4
    kSrcAction0 = 5
};
enum Activation
{
    kRisingEdge = 0,
    kFallingEdge = 1,
    kAnyEdge = 2,
    kLevelHigh = 3,
    kLevelLow = 4
};

// Chunk selector entries in register order, with their IDs.
struct ChunkDef
{
    const char* name;
    uint32_t id;
};
inline constexpr ChunkDef kChunks[] = {
    {"Image", kChunkImage},
    {"FrameID", kChunkFrameID},
    {"Timestamp", kChunkTimestamp},
    {"ExposureTime", kChunkExposureTime},
    {"Gain", kChunkGain},
    {"Width", kChunkWidth},
    {"Height", kChunkHeight},
    {"OffsetX", kChunkOffsetX},
    {"OffsetY", kChunkOffsetY},
    {"PixelFormat", kChunkPixelFormat},
    {"BlackLevel", kChunkBlackLevel},
    {"InferenceFrameId", kChunkInferenceFrameId},
    {"InferenceResult", kChunkInferenceResult},
    {"InferenceConfidence", kChunkInferenceConfidence},
    {"InferenceBoundingBoxResult", kChunkInferenceBoundingBoxResult},
};
inline constexpr size_t kNumChunks = std::size(kChunks);

/*
 * The simulated detector. For frame f of a w x h image it reports class
 * f % 4 with confidence 0.5 + 0.1 * (f % 5), and f % 4 boxes; box k has
 * shape k (rectangle, circle, rotated rectangle), class (f + k) % 4 and
 * confidence 0.9 - 0.2 * k. The shapes sit at x = (2 f + k w / 3) % w,
 * y = k h / 4 (clamped to 16 bits): a rectangle of w / 8 by h / 8 from there,
 * a circle of radius min(w, h) / 16 around it, a rotated rectangle like the
 * rectangle at (15 f) % 360 degrees.
 */
struct SimInference
{
    int64_t result = 0;
    double confidence = 0;
    std::vector<uint8_t> boxes;  // the bounding-box chunk's bytes, padded to a multiple of 4
};
inline constexpr size_t kMaxInferenceBoxes = 3;
SimInference InferFrame(uint64_t frameId, size_t width, size_t height);
// Bytes of a chunk's value block: 8, or the most the bounding boxes can take.
size_t ChunkValueCapacity(uint32_t id);

// ---- Settings: everything a user set stores ----

struct SimCamera::Settings
{
    int64_t width = 0, height = 0, offsetX = 0, offsetY = 0;
    int64_t pixelFormat = 0;  // PFNC
    int64_t binH = 1, binV = 1, decH = 1, decV = 1;
    bool reverseX = false, reverseY = false;
    int64_t testPattern = 0;
    int64_t compressionMode = 0;  // ImageCompressionMode: 0 Off, 1 Lossless
    int64_t acquisitionMode = 0, frameCount = 10;
    bool frameRateEnable = true;
    double frameRate = 60.0;
    int64_t exposureMode = 0;
    double exposureTime = kReferenceExposure;
    int64_t exposureAuto = 0;
    int64_t triggerSelector = kTrigFrameStart;
    struct Trigger
    {
        int64_t mode = 0, source = kSrcSoftware, activation = kRisingEdge;
        double delay = 0;
    };
    std::array<Trigger, 3> trigger{};
    double gain = 0;
    int64_t gainAuto = 0;
    double blackLevel = 0;
    double gamma = 1.0;
    bool gammaEnable = false;
    int64_t balanceRatioSelector = 0;
    std::array<double, 2> balanceRatio{1.0, 1.0};  // Red, Blue
    int64_t balanceWhiteAuto = 0;
    bool lutEnable = false;
    int64_t lutIndex = 0;
    std::array<int64_t, 256> lut{};
    bool chunkModeActive = false;
    int64_t chunkSelector = 0;
    std::array<bool, kNumChunks> chunkEnable{};
    int64_t eventSelector = 1;                // 0 Error, 1 ExposureEnd
    std::array<bool, 2> eventNotification{};  // On when true
    int64_t counterSelector = 0;
    std::array<int64_t, 2> counterEventSource{};  // 0 Off, 1 Line0, 2 ExposureStart, 3 ExposureEnd
    std::array<int64_t, 2> counterDuration{};
    int64_t lineSelector = 0;
    std::array<bool, 4> lineInverter{};
    int64_t userOutputSelector = 0;
    std::array<bool, 4> userOutput{};
    int64_t packetSize = 1500, packetDelay = 0;
    int64_t throughputLimit = kDefaultThroughput;
    int64_t actionDeviceKey = 0, actionGroupKey = 0, actionGroupMask = 0;
    std::string userId;
};

/*
 * One value of the settings bound to a feature: where it is stored, the range
 * a write must respect (also published as the feature's limits) and what else
 * a change does (run under the camera's lock, after the store). Reads and
 * writes take the camera's lock; every write counts as a settings change.
 */
template <class T>
struct SimCamera::Setting
{
    T Settings::*field;
    T min = std::numeric_limits<T>::lowest();
    T max = std::numeric_limits<T>::max();
    void (SimCamera::*onChange)() = nullptr;
};

template <class T>
std::function<T()> SimCamera::Getter(T Settings::*field)
{
    return [this, field] {
        std::lock_guard lock(m_mutex);
        return (*m_settings).*field;
    };
}

template <class T>
std::function<void(T)> SimCamera::Setter(const Setting<T>& setting)
{
    return [this, setting](T v) {
        if constexpr (!std::is_same_v<T, bool>)
        {
            if (!(v >= setting.min && v <= setting.max))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(v) + " is out of range.");
        }
        std::lock_guard lock(m_mutex);
        (*m_settings).*setting.field = v;
        if (setting.onChange != nullptr)
            (this->*setting.onChange)();
        ++m_generation;
    };
}

// The option sets most features use.
inline const FeatureOptions kReadOnly{.access = Access::RO};
inline const FeatureOptions kReadWrite{};
inline const FeatureOptions kLockable{.lockable = true};
inline const FeatureOptions kExpert{.visibility = "Expert"};
inline const FeatureOptions kReadOnlyExpert{.access = Access::RO, .visibility = "Expert"};

inline std::function<int64_t()> ConstantInt(int64_t value)
{
    return [value] { return value; };
}

inline std::function<std::string()> ConstantText(std::string value)
{
    return [value] { return value; };
}

}  // namespace Corvex::transport::sim
