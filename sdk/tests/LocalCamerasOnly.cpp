// The SDK's test programs never look for real cameras: discovery on the
// machine's networks and USB stays off however a program is started (through
// ctest, a sanitizer script or by hand).
#include <cstdlib>

namespace
{
const bool localCamerasOnly = [] {
    ::setenv("CORVEX_GEV_INTERFACES", "none", 1);
    ::setenv("CORVEX_U3V", "0", 1);
    return true;
}();
}  // namespace
