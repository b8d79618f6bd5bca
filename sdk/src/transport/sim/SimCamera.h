#pragma once

/*
 * A simulated area-scan camera living in the process.
 *
 * Its register space and GenICam description come from one RegisterMap, so
 * every standard feature it offers is a register whose writes have effects.
 * While acquisition runs, a thread of its own renders a scene (a colour
 * chart, a zone plate and a moving disc; see SceneRenderer.h) through a
 * sensor model whose brightness and noise follow ExposureTime, Gain,
 * BlackLevel, Gamma, the LUT and, for the colour model, the white-balance
 * ratios, and fills the host buffers the stream hands it. TestPattern
 * Increment and SensorTestPattern replace the scene by a moving and a fixed
 * ramp.
 * Frame IDs count from 0 at each AcquisitionStart; timestamps are device
 * time in nanoseconds since power-up (or TimestampReset).
 *
 * Pacing: with AcquisitionFrameRateEnable the camera runs at
 * min(AcquisitionFrameRate, 1e6 / ExposureTime); without it, it runs free,
 * as fast as the host takes frames. A FrameStart trigger (software, the
 * emulated lines, or action 0) replaces the pacing. Geometry, pixel format,
 * binning, decimation and chunk layout are locked while the camera streams.
 *
 * Chunk layout (ChunkModeActive): the image, then per enabled chunk its 8
 * value bytes (integer or IEEE double, little endian); each block is
 * followed by a trailer of chunk ID and block length, 4 bytes each, big
 * endian (GigE Vision style, parsed from the end of the payload).
 *
 * Inference: the chunks InferenceFrameId, InferenceResult,
 * InferenceConfidence and InferenceBoundingBoxResult carry the result of a
 * simulated detector that sees a deterministic function of the frame (see
 * InferFrame in SimCameraSettings.h), so that a program can check what it
 * reads. The bounding boxes use the layout of InferenceBoundingBoxResult
 * (Corvex/ChunkData.h), padded to a multiple of 4 bytes.
 */

#include "transport/RegisterMap.h"
#include "transport/Transport.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <stop_token>
#include <thread>
#include <vector>

namespace Corvex::transport::sim
{

struct CameraModel
{
    bool color = false;  // Bayer RG sensor
    size_t sensorWidth = 1920;
    size_t sensorHeight = 1200;
    std::string serialNumber;
    std::string deviceId;
    std::string firmwareVersion = "2.7.0.128";  // what the camera runs at power-up
};

// Chunk IDs written into the payload trailer.
enum ChunkId : uint32_t
{
    kChunkImage = 0x0A000001,
    kChunkFrameID = 0x0A000002,
    kChunkTimestamp = 0x0A000003,
    kChunkExposureTime = 0x0A000004,
    kChunkGain = 0x0A000005,
    kChunkWidth = 0x0A000006,
    kChunkHeight = 0x0A000007,
    kChunkOffsetX = 0x0A000008,
    kChunkOffsetY = 0x0A000009,
    kChunkPixelFormat = 0x0A00000A,
    kChunkBlackLevel = 0x0A00000B,
    kChunkInferenceFrameId = 0x0A00000C,
    kChunkInferenceResult = 0x0A00000D,
    kChunkInferenceConfidence = 0x0A00000E,
    kChunkInferenceBoundingBoxResult = 0x0A00000F,
};

// Event IDs of the device events.
inline constexpr uint64_t kEventExposureEndId = 0x9001;
inline constexpr uint64_t kEventErrorId = 0x9002;

class SimCamera final : public IDevice
{
public:
    explicit SimCamera(CameraModel model);
    ~SimCamera() override;

    DeviceInfo GetInfo() const override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    bool IsConnected() const override;
    void ReadPort(uint64_t address, void* buffer, size_t length) override;
    void WritePort(uint64_t address, const void* buffer, size_t length) override;
    std::string GetXml() const override;
    uint32_t GetNumStreams() const override;
    IDataStream& GetStream(uint32_t index) override;
    void SetEventSink(IDeviceEventSink* sink) override;
    bool Action(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t actionTime) override;
    uint32_t DiscoverMaxPacketSize() override;
    void ForceIP(uint32_t ipAddress, uint32_t subnetMask, uint32_t gateway) override;

    // Unplugs the camera: acquisition ends and every later call fails.
    void Disconnect();

    // Told when the camera leaves (false) and comes back (true) by itself: the
    // reset that installs new firmware. Set before the camera is shared.
    using PresenceListener = std::function<void(bool present)>;
    void SetPresenceListener(PresenceListener listener) { m_presenceListener = std::move(listener); }
    std::string FirmwareVersion() const;

    const RegisterMap& Registers() const { return *m_registers; }
    // Convenience for tests and tools: integer/float register of a feature.
    int64_t ReadInt(const std::string& feature);
    void WriteInt(const std::string& feature, int64_t value);
    double ReadFloat(const std::string& feature);
    void WriteFloat(const std::string& feature, double value);
    void Execute(const std::string& command);

    size_t PayloadSize() const;

private:
    class Stream;
    struct Settings;
    struct Plan;

    template <class T>
    struct Setting;

    void BuildRegisters();
    // The feature groups, one source file each under features/.
    void AddDeviceControl(RegisterMap& r);
    void AddImageFormatControl(RegisterMap& r);
    void AddAcquisitionControl(RegisterMap& r);
    void AddAnalogControl(RegisterMap& r);
    void AddDigitalIOControl(RegisterMap& r);
    void AddEventControl(RegisterMap& r);
    void AddChunkDataControl(RegisterMap& r);
    void AddUserSetControl(RegisterMap& r);
    void AddTransportLayerControl(RegisterMap& r);
    void AddFileAccessControl(RegisterMap& r);
    // A feature over one stored setting (see Setting in SimCameraSettings.h).
    template <class T>
    std::function<T()> Getter(T Settings::*field);
    template <class T>
    std::function<void(T)> Setter(const Setting<T>& setting);
    void AddInteger(RegisterMap& r, const std::string& name, const FeatureOptions& options,
                    const Setting<int64_t>& setting);
    void AddFloat(RegisterMap& r, const std::string& name, const FeatureOptions& options,
                  const Setting<double>& setting);
    void AddBoolean(RegisterMap& r, const std::string& name, const FeatureOptions& options, bool Settings::*field);
    void CheckConnected() const;
    bool IsLockedNoLock() const;
    size_t PayloadSizeNoLock() const;
    size_t WidthMaxNoLock() const;
    size_t HeightMaxNoLock() const;
    void ClampGeometryNoLock();
    void StartAcquisition();
    void StopAcquisition(bool abort);
    void Trigger(int selector, const char* origin);
    void LineEdge(int line, bool rising);
    void GeneratorLoop(uint64_t epoch);
    // Reuses what it can of the previous plan (the scene, when the geometry is the same).
    std::unique_ptr<Plan> MakePlanNoLock(const Plan* previous) const;
    void RenderFrame(const Plan& plan, uint64_t frameId, uint64_t timestamp, StreamBuffer& buffer, FrameInfo& info);
    void SendEvent(uint64_t id, const char* name, uint64_t frameId, uint64_t extra, uint64_t timestamp);
    uint64_t NowNoLock() const;
    void ApplyAutoNoLock();
    void LoadUserSetNoLock(int set);
    // File access (features/FileAccessFeatures.cpp).
    struct FileAccess;
    void ExecuteFileOperationNoLock(const DeviceInfo& identity);
    void ResetWithFirmware(std::stop_token stop, std::string version);
    void CancelFirmwareReset();

    const CameraModel m_model;
    std::unique_ptr<RegisterMap> m_registers;
    std::string m_xml;
    std::unique_ptr<Stream> m_stream;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::unique_ptr<Settings> m_settings;
    std::array<std::unique_ptr<Settings>, 3> m_userSets;  // Default, UserSet0, UserSet1
    bool m_open = false;
    bool m_tlParamsLocked = false;
    int64_t m_userSetSelector = 0;
    int64_t m_userSetDefault = 0;
    std::atomic<bool> m_connected{true};
    bool m_acquiring = false;
    // One frame generator per AcquisitionStart. Stopping only tells it to end:
    // the stop may run under a node map lock that the frame it is delivering
    // needs (handlers, chunk data). A later start reaps the generators that
    // have ended; destruction joins them all.
    struct Generator
    {
        std::thread thread;
        uint64_t epoch = 0;
        bool finished = false;
    };
    std::vector<Generator> m_generators;
    uint64_t m_epoch = 0;       // bumped by every start and stop; a generator of an older epoch ends
    uint64_t m_generation = 1;  // bumped by every settings change
    int m_pendingTriggers = 0;
    bool m_acquisitionArmed = false;  // AcquisitionStart trigger seen
    uint64_t m_nextFrameId = 0;
    uint64_t m_framesThisAcquisition = 0;
    std::chrono::steady_clock::time_point m_timeBase;
    std::chrono::steady_clock::time_point m_powerUp;
    uint64_t m_timestampLatch = 0;
    std::array<bool, 4> m_lineLevel{};
    std::array<int64_t, 2> m_counterValue{};
    // Latched event data: ExposureEnd frame ID / timestamp, Error code / frame ID / timestamp.
    uint64_t m_exposureEndFrameId = 0;
    uint64_t m_exposureEndTimestamp = 0;
    uint64_t m_errorCode = 0;
    uint64_t m_errorFrameId = 0;
    uint64_t m_errorTimestamp = 0;
    uint32_t m_ipAddress;
    uint32_t m_subnetMask = 0xFFFF0000;
    uint32_t m_gateway = 0;

    // Event sink: calls run without m_mutex; Stop-like rules as for streams.
    std::mutex m_eventMutex;
    std::condition_variable m_eventCv;
    IDeviceEventSink* m_eventSink = nullptr;
    std::vector<std::thread::id> m_eventCallers;  // one entry per call in progress

    std::string m_firmwareVersion = m_model.firmwareVersion;  // under m_mutex
    PresenceListener m_presenceListener;
    // Last member: destroyed first, so a pending firmware reset ends while the camera is whole.
    std::unique_ptr<FileAccess> m_files;
};

}  // namespace Corvex::transport::sim
