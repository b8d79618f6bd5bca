/*
 * Checks how Corvex::Exception composes and keeps its texts. The short text from what() holds the
 * message and the error code, and the full text adds the function, file, line and build time as
 * far as they were given. The plain accessors return the arguments as passed, so shortened paths
 * and the substitute message appear only in the composed texts. The remaining tests cover copies
 * that outlive their source and the location recorded by CORVEX_THROW.
 */
#include "Corvex/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{

using Corvex::Exception;

TEST(Exception, ConstructorsComposeTexts)
{
    struct Case
    {
        Exception error;
        const char* what;
        const char* full;
    };
    // The rows show the rules of composition. The folder is cut off at either kind of slash, so
    // "C:\\build\\Node.cpp" becomes Node.cpp. A null message becomes "Unspecified error", and
    // missing location or build texts drop their whole part instead of leaving empty brackets.
    const Case cases[] = {
        {Exception(42, "/src/sdk/Camera.cpp", "GetNextImage", "Timed out waiting for image",
                   Corvex::CORVEX_ERR_TIMEOUT),
         "Corvex: Timed out waiting for image [-1011]",
         "Corvex: Timed out waiting for image [-1011] in GetNextImage() at Camera.cpp:42"},
        {Exception(7, "C:\\build\\Node.cpp", "SetValue", "Dec 15 2025", "07:08:09", "Value too large",
                   Corvex::GENICAM_ERR_OUT_OF_RANGE),
         "Corvex: Value too large [-2002]",
         "Corvex: Value too large [-2002] in SetValue() at Node.cpp:7 (built Dec 15 2025 07:08:09)"},
        {Exception(0, nullptr, nullptr, nullptr, nullptr, nullptr, Corvex::CORVEX_ERR_IO),
         "Corvex: Unspecified error [-1010]", "Corvex: Unspecified error [-1010]"},
        {Exception(), "Corvex: Unspecified error [-1001]", "Corvex: Unspecified error [-1001]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(c.error.what(), c.what);
        EXPECT_STREQ(c.error.GetFullErrorMessage(), c.full);
    }
}

TEST(Exception, AccessorsReturnWhatWasGiven)
{
    const Exception error(12, "dir/File.cpp", "Run", "Jan  1 2025", "10:00:00", "Failed", Corvex::CORVEX_ERR_BUSY);
    EXPECT_EQ(error.GetError(), Corvex::CORVEX_ERR_BUSY);
    EXPECT_STREQ(error.GetErrorMessage(), "Failed");
    EXPECT_EQ(error.GetLineNumber(), 12);
    EXPECT_STREQ(error.GetFileName(), "dir/File.cpp");
    EXPECT_STREQ(error.GetFunctionName(), "Run");
    EXPECT_STREQ(error.GetBuildDate(), "Jan  1 2025");
    EXPECT_STREQ(error.GetBuildTime(), "10:00:00");

    // Null texts come back as empty strings, not as null pointers, so a caller can pass the
    // results on without a check.
    const Exception bare(1, nullptr, nullptr, nullptr, Corvex::CORVEX_ERR_ERROR);
    EXPECT_STREQ(bare.GetErrorMessage(), "");
    EXPECT_STREQ(bare.GetFileName(), "");
    EXPECT_STREQ(bare.GetFunctionName(), "");
    EXPECT_STREQ(bare.GetBuildDate(), "");
}

TEST(Exception, CopiesOutliveTheOriginal)
{
    // Declared outside the block so that it is read after the original has been moved from and
    // destroyed. A copy that merely pointed into the original's texts would fail here.
    Exception copy;
    {
        Exception original(3, "a.cpp", "f", "message", Corvex::CORVEX_ERR_ABORT);
        copy = original;
        Exception moved(std::move(original));
        EXPECT_STREQ(moved.GetErrorMessage(), "message");
    }
    EXPECT_EQ(copy.GetError(), Corvex::CORVEX_ERR_ABORT);
    EXPECT_STREQ(copy.what(), "Corvex: message [-1012]");
    const Exception second(copy);
    EXPECT_STREQ(second.GetFullErrorMessage(), copy.GetFullErrorMessage());
}

TEST(Exception, ThrowMacroRecordsTheLocation)
{
    // The 3 is the distance down to the CORVEX_THROW line. Adding or removing a line in between
    // breaks the line check below.
    const int line = __LINE__ + 3;
    try
    {
        CORVEX_THROW(Corvex::CORVEX_ERR_NOT_AVAILABLE, "Camera is not streaming");
        FAIL() << "no exception";
    }
    catch (const std::exception& caught)
    {
        // The exception is caught as std::exception to show that general handlers receive it. The
        // cast is asserted because the pointer is used right after.
        const auto* error = dynamic_cast<const Exception*>(&caught);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetError(), Corvex::CORVEX_ERR_NOT_AVAILABLE);
        EXPECT_EQ(error->GetLineNumber(), line);
        // Only part of the path is compared, since the folder in front of it depends on how the
        // compiler was called.
        EXPECT_NE(std::string(error->GetFileName()).find("test_exception.cpp"), std::string::npos);
        // The TEST macro puts this code into a method called TestBody, and that is the function
        // name recorded.
        EXPECT_STREQ(error->GetFunctionName(), "TestBody");
        EXPECT_STREQ(caught.what(), "Corvex: Camera is not streaming [-1014]");
    }
}

}  // namespace
