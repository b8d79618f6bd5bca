#pragma once

/*
 * Basic enumerations, version constants and value records of the Corvex SDK.
 */

#include "Corvex/CameraDefs.h"

#define ZELOX_CORVEX_VERSION_MAJOR 2
#define ZELOX_CORVEX_VERSION_MINOR 7
#define ZELOX_CORVEX_VERSION_TYPE 0
#define ZELOX_CORVEX_VERSION_BUILD 128

namespace Corvex
{

/*
 * Error codes carried by Corvex::Exception. CORVEX_ERR_* come from the
 * camera and transport layers, GENICAM_ERR_* from the feature-node layer and
 * CORVEX_ERR_IM_* from image processing. Codes from CORVEX_ERR_CUSTOM_ID
 * downwards are free for applications.
 */
enum Error : int
{
    CORVEX_ERR_SUCCESS = 0,
    CORVEX_ERR_ERROR = -1001,
    CORVEX_ERR_NOT_INITIALIZED = -1002,
    CORVEX_ERR_NOT_IMPLEMENTED = -1003,
    CORVEX_ERR_RESOURCE_IN_USE = -1004,
    CORVEX_ERR_ACCESS_DENIED = -1005,
    CORVEX_ERR_INVALID_HANDLE = -1006,
    CORVEX_ERR_INVALID_ID = -1007,
    CORVEX_ERR_NO_DATA = -1008,
    CORVEX_ERR_INVALID_PARAMETER = -1009,
    CORVEX_ERR_IO = -1010,
    CORVEX_ERR_TIMEOUT = -1011,
    CORVEX_ERR_ABORT = -1012,
    CORVEX_ERR_INVALID_BUFFER = -1013,
    CORVEX_ERR_NOT_AVAILABLE = -1014,
    CORVEX_ERR_INVALID_ADDRESS = -1015,
    CORVEX_ERR_BUFFER_TOO_SMALL = -1016,
    CORVEX_ERR_INVALID_INDEX = -1017,
    CORVEX_ERR_PARSING_CHUNK_DATA = -1018,
    CORVEX_ERR_INVALID_VALUE = -1019,
    CORVEX_ERR_RESOURCE_EXHAUSTED = -1020,
    CORVEX_ERR_OUT_OF_MEMORY = -1021,
    CORVEX_ERR_BUSY = -1022,
    GENICAM_ERR_INVALID_ARGUMENT = -2001,
    GENICAM_ERR_OUT_OF_RANGE = -2002,
    GENICAM_ERR_PROPERTY = -2003,
    GENICAM_ERR_RUN_TIME = -2004,
    GENICAM_ERR_LOGICAL = -2005,
    GENICAM_ERR_ACCESS = -2006,
    GENICAM_ERR_TIMEOUT = -2007,
    GENICAM_ERR_DYNAMIC_CAST = -2008,
    GENICAM_ERR_GENERIC = -2009,
    GENICAM_ERR_BAD_ALLOCATION = -2010,
    CORVEX_ERR_IM_CONVERT = -3001,
    CORVEX_ERR_IM_COPY = -3002,
    CORVEX_ERR_IM_MALLOC = -3003,
    CORVEX_ERR_IM_NOT_SUPPORTED = -3004,
    CORVEX_ERR_IM_HISTOGRAM_RANGE = -3005,
    CORVEX_ERR_IM_HISTOGRAM_MEAN = -3006,
    CORVEX_ERR_IM_MIN_MAX = -3007,
    CORVEX_ERR_IM_COLOR_CONVERSION = -3008,
    CORVEX_ERR_IM_DECOMPRESSION = -3009,
    CORVEX_ERR_CUSTOM_ID = -10000
};

/*
 * Kinds of events delivered to registered event handlers.
 */
enum EventType : int
{
    CORVEX_EVENT_ARRIVAL_REMOVAL = 0,
    CORVEX_EVENT_DEVICE = 1,
    CORVEX_EVENT_DEVICE_SPECIFIC = 2,
    CORVEX_EVENT_NEW_BUFFER = 3,
    CORVEX_EVENT_NEW_BUFFER_LIST = 4,
    CORVEX_EVENT_LOGGING_EVENT = 5,
    CORVEX_EVENT_INTERFACE_ARRIVAL_REMOVAL = 6,
    CORVEX_EVENT_UNKNOWN = 7
};

/*
 * Naming scheme a pixel format code belongs to.
 */
enum PixelFormatNamespaceID : int
{
    CORVEX_PIXELFORMAT_NAMESPACE_UNKNOWN = 0,
    CORVEX_PIXELFORMAT_NAMESPACE_GEV = 1,
    CORVEX_PIXELFORMAT_NAMESPACE_IIDC = 2,
    CORVEX_PIXELFORMAT_NAMESPACE_PFNC_16BIT = 3,
    CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT = 4,
    CORVEX_PIXELFORMAT_NAMESPACE_CUSTOM_ID = 1000
};

/*
 * Demosaicing algorithms for colour conversion of raw Bayer images.
 */
enum ColorProcessingAlgorithm : int
{
    DEFAULT = 0,
    NO_COLOR_PROCESSING = 1,
    NEAREST_NEIGHBOR = 2,
    NEAREST_NEIGHBOR_AVG = 3,
    BILINEAR = 4,
    EDGE_SENSING = 5,
    HQ_LINEAR = 6,
    IPP = 7,
    DIRECTIONAL_FILTER = 8,
    RIGOROUS = 9,
    WEIGHTED_DIRECTIONAL_FILTER = 10
};

/*
 * File formats for saving images; FROM_FILE_EXT picks the format from the
 * file name extension.
 */
enum ImageFileFormat : int
{
    FROM_FILE_EXT = -1,
    PGM = 0,
    PPM = 1,
    BMP = 2,
    JPEG = 3,
    JPEG2000 = 4,
    TIFF = 5,
    PNG = 6,
    RAW = 7,
    JPEG12_C = 8,
    IMAGE_FILE_FORMAT_FORCE_32BITS = 2147483647
};

/*
 * Completeness of a received image.
 */
enum ImageStatus : int
{
    IMAGE_UNKNOWN_ERROR = -1,
    IMAGE_NO_ERROR = 0,
    IMAGE_CRC_CHECK_FAILED = 1,
    IMAGE_DATA_OVERFLOW = 2,
    IMAGE_MISSING_PACKETS = 3,
    IMAGE_LEADER_BUFFER_SIZE_INCONSISTENT = 4,
    IMAGE_TRAILER_BUFFER_SIZE_INCONSISTENT = 5,
    IMAGE_PACKETID_INCONSISTENT = 6,
    IMAGE_MISSING_LEADER = 7,
    IMAGE_MISSING_TRAILER = 8,
    IMAGE_DATA_INCOMPLETE = 9,
    IMAGE_INFO_INCONSISTENT = 10,
    IMAGE_CHUNK_DATA_INVALID = 11,
    IMAGE_NO_SYSTEM_RESOURCES = 12
};

/*
 * Channels for which image statistics are computed.
 */
enum StatisticsChannel : int
{
    GREY = 0,
    RED = 1,
    GREEN = 2,
    BLUE = 3,
    HUE = 4,
    SATURATION = 5,
    LIGHTNESS = 6,
    NUM_STATISTICS_CHANNELS = 7
};

/*
 * Severity of logging events; a handler receives events at or above the
 * system's threshold.
 */
enum CorvexLogLevel : int
{
    LOG_LEVEL_OFF = -1,
    LOG_LEVEL_FATAL = 0,
    LOG_LEVEL_ALERT = 100,
    LOG_LEVEL_CRIT = 200,
    LOG_LEVEL_ERROR = 300,
    LOG_LEVEL_WARN = 400,
    LOG_LEVEL_NOTICE = 500,
    LOG_LEVEL_INFO = 600,
    LOG_LEVEL_DEBUG = 700,
    LOG_LEVEL_NOTSET = 800
};

/*
 * Kind of payload carried by an acquired buffer.
 */
enum PayloadTypeInfoIDs : int
{
    PAYLOAD_TYPE_UNKNOWN = 0,
    PAYLOAD_TYPE_IMAGE = 1,
    PAYLOAD_TYPE_RAW_DATA = 2,
    PAYLOAD_TYPE_FILE = 3,
    PAYLOAD_TYPE_CHUNK_DATA = 4,
    PAYLOAD_TYPE_JPEG = 5,
    PAYLOAD_TYPE_JPEG2000 = 6,
    PAYLOAD_TYPE_H264 = 7,
    PAYLOAD_TYPE_CHUNK_ONLY = 8,
    PAYLOAD_TYPE_DEVICE_SPECIFIC = 9,
    PAYLOAD_TYPE_MULTI_PART = 10,
    PAYLOAD_TYPE_CUSTOM_ID = 1000,
    PAYLOAD_TYPE_EXTENDED_CHUNK = 1001,
    PAYLOAD_TYPE_LOSSLESS_COMPRESSED = 1002,
    PAYLOAD_TYPE_LOSSY_COMPRESSED = 1003,
    PAYLOAD_TYPE_JPEG_LOSSLESS_COMPRESSED = 1004,
    PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED = 1005,
    PAYLOAD_TYPE_CHUNK_DATA_LOSSY_COMPRESSED = 1006,
    PAYLOAD_TYPE_JPEG_EXTENDED_CHUNK = 1007
};

/*
 * Per-device answer to a broadcast action command.
 */
enum ActionCommandStatus : int
{
    ACTION_COMMAND_STATUS_OK = 0,
    ACTION_COMMAND_STATUS_NO_REF_TIME = 32787,
    ACTION_COMMAND_STATUS_OVERFLOW = 32789,
    ACTION_COMMAND_STATUS_ACTION_LATE = 32790,
    ACTION_COMMAND_STATUS_ERROR = 36863
};

/*
 * Storage type of one pixel component.
 */
enum PixelFormatIntType : int
{
    IntType_UINT8 = 0,
    IntType_INT8 = 1,
    IntType_UINT10 = 2,
    IntType_UINT10p = 3,
    IntType_UINT10P = 4,
    IntType_UINT12 = 5,
    IntType_UINT12p = 6,
    IntType_UINT12P = 7,
    IntType_UINT14 = 8,
    IntType_UINT16 = 9,
    IntType_INT16 = 10,
    IntType_FLOAT32 = 11,
    IntType_UNKNOWN = 12
};

/*
 * Who allocates the acquisition buffers.
 */
enum BufferOwnership : int
{
    BUFFER_OWNERSHIP_SYSTEM = 0,
    BUFFER_OWNERSHIP_USER = 1
};

/*
 * Illuminant for colour correction.
 */
enum CCMColorTemperature : int
{
    TUNGSTEN_2800K = 0,
    WARM_FLUORESCENT_3000K = 1,
    COOL_FLUORESCENT_4000K = 2,
    SUNNY_5000K = 3,
    CLOUDY_6500K = 4,
    SHADE_8000K = 5,
    GENERAL = 6
};

/*
 * Colour-correction model.
 */
enum CCMType : int
{
    LINEAR = 0,
    ADVANCED = 1
};

/*
 * Sensor a colour-correction matrix was calibrated for.
 */
enum CCMSensor : int
{
    IMX250 = 0
};

/*
 * Target colour space of colour correction.
 */
enum CCMColorSpace : int
{
    OFF = 0,
    sRGB = 1
};

/*
 * Field of use a colour-correction matrix is tuned for.
 */
enum CCMApplication : int
{
    CCM_APPLICATION_GENERIC = 0,
    CCM_APPLICATION_MICROSCOPY = 1
};

/*
 * Shape of an on-camera inference result box.
 */
enum InferenceBoxType : int
{
    INFERENCE_BOX_TYPE_RECTANGLE = 0,
    INFERENCE_BOX_TYPE_CIRCLE = 1,
    INFERENCE_BOX_TYPE_ROTATED_RECTANGLE = 2
};

/*
 * Options for saving TIFF files.
 */
struct TIFFOption
{
    enum CompressionMethod : int
    {
        NONE = 1,
        PACKBITS = 2,
        DEFLATE = 3,
        ADOBE_DEFLATE = 4,
        CCITTFAX3 = 5,
        CCITTFAX4 = 6,
        LZW = 7,
        JPEG = 8
    };

    // CCITT fax methods take bilevel images only (Mono1p, or Mono8 holding just 0 and 255).
    CompressionMethod compression = LZW;
    unsigned int reserved[16] = {};
};

class ImagePtr;

/*
 * Image utilities: scaling and range normalisation. The operations live in
 * the image library (declared here, defined with the image code; include
 * Corvex/ImageUtility.h to use them).
 *
 * Sources are unpacked formats with 8 or 16 bits per component (mono,
 * RGB/BGR with or without alpha; scaling also takes Mono8s). Each operation
 * returns a new image or, in its destination form, replaces the content of
 * destination with the result.
 */
class ImageUtility
{
public:
    enum ImageScalingAlgorithm : int
    {
        NEAREST_NEIGHBOR = 0
    };

    enum SourceDataRange : int
    {
        IMAGE_DATA_RANGE = 0,
        ABSOLUTE_DATA_RANGE = 1,
        IMAGE_MIN_ABSOLUTE_MAX = 2,
        ABSOLUTE_MIN_IMAGE_MAX = 3
    };

    // Nearest-neighbour resampling to round(width * scalingFactor) x
    // round(height * scalingFactor) (at least 1 x 1); output pixel x takes
    // source pixel floor((x + 0.5) * width / newWidth), rows alike. Bayer
    // images are refused: resampling would break their colour pattern.
    static ImagePtr CreateScaled(const ImagePtr& srcImage, ImageScalingAlgorithm scalingAlg, double scalingFactor);
    static void CreateScaled(const ImagePtr& srcImage, ImagePtr& destImage, ImageScalingAlgorithm scalingAlg,
                             double scalingFactor);

    /*
     * Linear range stretch: the source range [lo, hi] chosen by srcDataRange
     * (the image's own smallest/largest component value or the format's
     * absolute limits) maps onto [min, max] of the destination format:
     *     out = round(min + (v - lo) * (max - min) / (hi - lo)), clamped to [min, max]
     * (out = min where hi == lo). min and max are destination values; without
     * them the destination format's whole range is used. Without a
     * destination pixel format the result keeps the source's format (the
     * destination forms use the destination's format when it has one). The
     * destination format must have the source's channel layout (mono to
     * mono, RGB to RGB ...).
     */
    static ImagePtr CreateNormalized(const ImagePtr& srcImage, PixelFormatEnums destPixelFormat,
                                     SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
    static ImagePtr CreateNormalized(const ImagePtr& srcImage, double min, double max,
                                     SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
    static ImagePtr CreateNormalized(const ImagePtr& srcImage, double min, double max, PixelFormatEnums destPixelFormat,
                                     SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
    static void CreateNormalized(const ImagePtr& srcImage, ImagePtr& destImage,
                                 SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
    static void CreateNormalized(const ImagePtr& srcImage, ImagePtr& destImage, double min, double max,
                                 SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
};

/*
 * Heatmap rendering of single-channel images.
 */
class ImageUtilityHeatmap
{
public:
    enum HeatmapColor : int
    {
        HEATMAP_BLACK = 1,
        HEATMAP_BLUE = 2,
        HEATMAP_CYAN = 3,
        HEATMAP_GREEN = 4,
        HEATMAP_YELLOW = 5,
        HEATMAP_RED = 6,
        HEATMAP_WHITE = 7
    };

    /*
     * Process-wide settings used by every later CreateHeatmap (safe to change
     * from any thread). The gradient walks the colour sequence black, blue,
     * cyan, green, yellow, red, white from the low colour to the high colour
     * (either direction; default black to white). The range is in percent of
     * the source format's absolute maximum (default 0 to 100): values at or
     * below the low end get the low colour, at or above the high end the
     * high colour, linear in between.
     */
    static void SetHeatmapColorGradient(HeatmapColor newLowColor, HeatmapColor newHighColor);
    static void GetHeatmapColorGradient(HeatmapColor& currentLowColor, HeatmapColor& currentHighColor);
    static void SetHeatmapRange(unsigned int newLowValue, unsigned int newHighValue);
    static void GetHeatmapRange(unsigned int& currentLowValue, unsigned int& currentHighValue);

    // Mono 8/16-bit source (Mono8 ... Mono16) to RGB8.
    static ImagePtr CreateHeatmap(const ImagePtr& srcImage);
    static void CreateHeatmap(const ImagePtr& srcImage, ImagePtr& destImage);
};

/*
 * Polarized-sensor image utilities.
 */
class ImageUtilityPolarization
{
public:
    enum PolarizationQuadrant : int
    {
        QUADRANT_I0 = 0,
        QUADRANT_I45 = 1,
        QUADRANT_I90 = 2,
        QUADRANT_I135 = 3
    };

    /*
     * Sources: Polarized8/10p/12p/16 and BayerRGPolarized8/10p/12p/16. Each
     * 2x2 super-pixel holds the four polariser angles as
     *     I90  I45
     *     I135 I0
     * and every product has one pixel per super-pixel (half width, half
     * height; an odd last row or column is dropped). On colour sources the
     * super-pixels carry an RG Bayer pattern: the quadrant images are BayerRG
     * images, and the products are demosaiced per quadrant to RGB (the
     * colour-processing algorithm; NO_COLOR_PROCESSING keeps the Bayer
     * pattern and gives BayerRG products).
     *
     * With S0 = (I0 + I45 + I90 + I135) / 2, S1 = I0 - I90, S2 = I45 - I135
     * and M the largest value of the output format (255 for 8-bit sources,
     * 65535 otherwise):
     *     StokesS0 = S0 / 2,  StokesS1 = (S1 + M) / 2,  StokesS2 = (S2 + M) / 2
     *     AoLP = 0.5 * atan2(S2, S1) in [0, 180) degrees, stored as angle / 180 * M
     *     DoLP = sqrt(S1^2 + S2^2) / S0 in [0, 1] (0 where S0 is 0), stored as DoLP * M
     * Glare reduction keeps the smallest of the four angles (reflections are
     * strongly polarised) and, like quadrant extraction, keeps the source's
     * value range (Mono8/10/12/16, BayerRG8/10/12/16 or RGB for colour).
     */
    static ImagePtr CreateAolp(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateAolp(const ImagePtr& srcImage, ImagePtr& destImage,
                           ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateDolp(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateDolp(const ImagePtr& srcImage, ImagePtr& destImage,
                           ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateStokesS0(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateStokesS0(const ImagePtr& srcImage, ImagePtr& destImage,
                               ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateStokesS1(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateStokesS1(const ImagePtr& srcImage, ImagePtr& destImage,
                               ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateStokesS2(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateStokesS2(const ImagePtr& srcImage, ImagePtr& destImage,
                               ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateGlareReduced(const ImagePtr& srcImage);
    static void CreateGlareReduced(const ImagePtr& srcImage, ImagePtr& destImage);
    static ImagePtr ExtractPolarQuadrant(const ImagePtr& srcImage, PolarizationQuadrant desiredQuadrant);
    static void ExtractPolarQuadrant(const ImagePtr& srcImage, ImagePtr& destQuadImage,
                                     PolarizationQuadrant desiredQuadrant);
};

/*
 * Version of this library, as reported by the system object.
 */
struct LibraryVersion
{
    unsigned int major = 0;
    unsigned int minor = 0;
    unsigned int type = 0;
    unsigned int build = 0;
};

/*
 * One device's answer to a broadcast action command.
 */
struct ActionCommandResult
{
    unsigned int DeviceAddress = 0;
    ActionCommandStatus Status = ACTION_COMMAND_STATUS_OK;
};

}  // namespace Corvex
