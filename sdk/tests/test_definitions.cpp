// The headers of plain definitions compile together and hold the published values.

#include "Corvex/CameraDefs.h"
#include "Corvex/CorvexDefs.h"
#include "Corvex/GenApi/Types.h"
#include "Corvex/GenICam/GCTypes.h"
#include "Corvex/TransportLayerDefs.h"

#include <gtest/gtest.h>

namespace
{

using namespace Corvex;

// This is checked while compiling, so a header with another version number stops the build before
// a test can run. Raising the version in the header means changing the matching part here too.
static_assert(ZELOX_CORVEX_VERSION_MAJOR == 2 && ZELOX_CORVEX_VERSION_MINOR == 7 && ZELOX_CORVEX_VERSION_TYPE == 0 &&
              ZELOX_CORVEX_VERSION_BUILD == 128);

TEST(Definitions, SpotValues)
{
    // Both columns are long long, so enumerators of unrelated enum types and plain negative error
    // codes fit in one table. Widening before the comparison keeps -1 as -1 and avoids comparing
    // two different enum types.
    const struct
    {
        long long actual;
        long long expected;
    } cases[] = {
        {CORVEX_ERR_TIMEOUT, -1011},
        {GENICAM_ERR_TIMEOUT, -2007},
        {CORVEX_ERR_CUSTOM_ID, -10000},
        {FROM_FILE_EXT, -1},
        {IMAGE_FILE_FORMAT_FORCE_32BITS, 2147483647},
        {TIFFOption::NONE, 1},
        {TIFFOption::JPEG, 8},
        {LOG_LEVEL_OFF, -1},
        {LOG_LEVEL_NOTSET, 800},
        {ACTION_COMMAND_STATUS_ERROR, 36863},
        {ImageUtility::ABSOLUTE_MIN_IMAGE_MAX, 3},
        {ImageUtilityHeatmap::HEATMAP_WHITE, 7},
        {ImageUtilityPolarization::QUADRANT_I135, 3},
        {INFERENCE_BOX_TYPE_ROTATED_RECTANGLE, 2},
        {AcquisitionMode_MultiFrame, 2},
        {NUM_ACQUISITIONMODE, 3},
        {PixelFormat_GB12, 252},
        {UNKNOWN_PIXELFORMAT, 253},
        {NUM_PIXELFORMAT, 254},
        {DeviceTapGeometry_Geometry_2X_1Y2Geometry_2XE_1Y, 4},
        {CxpPoCxpStatus_Tripped, 2},
        {StreamMode_MVA, 2},
        {NUMSTREAMMODE, 3},
        {GevCCP_EnumEntry_GevCCP_ControlAccess, 2},
        {NUMTLTYPE, 7},
        {GenApi::_UndefinedEXMLValidation, 134217728},
        {GenApi::xvAll, -1},
        {GenApi::Yes, 1},
        {GenApi::No, 0},
        {GenApi::_UndefinedVisibility, 99},
        {GenApi::_Undefined, -1},
        {GenApi::intfIPort, 11},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists all the wrong values. The
    // printed index counts from zero: "case 3" is the FROM_FILE_EXT row.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(Definitions, RecordsStartAtZero)
{
    // A const object without an initializer compiles only if its type sets its own members, so
    // this line already fails to build if the record loses its default values.
    const LibraryVersion version;
    EXPECT_EQ(version.major + version.minor + version.type + version.build, 0u);
    const ActionCommandResult result;
    EXPECT_EQ(result.DeviceAddress, 0u);
    EXPECT_EQ(result.Status, ACTION_COMMAND_STATUS_OK);
    const GenICam::Version_t schema;
    EXPECT_EQ(schema.Major + schema.Minor + schema.SubMinor, 0);
}

}  // namespace
