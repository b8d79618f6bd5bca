#pragma once

#include "Corvex/Image.h"
#include "Corvex/ImageStatistics.h"

namespace Corvex::internal
{

struct StatisticsAccess
{
    // Fills the enabled channels of statistics from image's pixels.
    static void Calculate(const IImage& image, ImageStatistics& statistics);
};

}  // namespace Corvex::internal
