/*
 * Checks how firmware images are read and how update commands are parsed, without touching a
 * camera. MakeFirmware builds an image in memory, and CheckFirmwareImage either returns its
 * version, targets and payload position or names a problem; damaged images are changed copies of a
 * good one or are built with unusable contents. Target matching, version comparison, argument
 * parsing and command line splitting are driven by tables of inputs and expected answers. Results
 * that can fail are asserted before their contents are read.
 */
#include "update/FirmwareImage.h"
#include "update/UpdateArguments.h"

#include "FirmwareFiles.h"

#include <gtest/gtest.h>

using namespace Corvex::update;
using firmware_test::MakeFirmware;

namespace
{

TEST(FirmwareImage, ReadsWhatTheToolWrites)
{
    const auto file = MakeFirmware("2.8.1.0", 5000, {{"Corvex", "Corvex Virtual M*"}, {"Corvex", "Exact"}});
    const auto check = CheckFirmwareImage(file);
    ASSERT_TRUE(check) << check.message;
    EXPECT_EQ(check.image.version, "2.8.1.0");
    ASSERT_EQ(check.image.targets.size(), 2u);
    EXPECT_EQ(check.image.targets[0].model, "Corvex Virtual M*");
    EXPECT_EQ(check.image.payloadSize, 5000u);
    // The payload is followed by a four-byte checksum and nothing else, so the offset plus 5000
    // plus 4 must land exactly on the file size.
    EXPECT_EQ(check.image.payloadOffset + 5000 + 4, file.size());
    // Vendor and model are joined by a space, so a model that already begins with the vendor name
    // shows it twice.
    EXPECT_EQ(check.image.TargetList(), "Corvex Corvex Virtual M*, Corvex Exact");
}

TEST(FirmwareImage, EveryDamageIsNamed)
{
    const auto good = MakeFirmware("3.0", 300);
    struct Case
    {
        const char* what;
        std::vector<std::byte> file;
        FirmwareProblem problem;
    };
    auto cut = [&](size_t size) { return std::vector<std::byte>(good.begin(), good.begin() + size); };
    // Works on a fresh copy, so damage does not add up from case to case. XOR with 0x40 toggles
    // one bit and therefore changes the byte whatever it held.
    auto flip = [&](size_t at) {
        auto copy = good;
        copy[at] ^= std::byte{0x40};
        return copy;
    };
    auto extended = good;
    extended.push_back(std::byte{0});
    // The offsets depend on the file layout. With 300 payload bytes and a 4-byte checksum, size -
    // 10 is payload byte 294 and size - 1 is the last checksum byte, while 15 and 23 would have to
    // move if the header changed. Flipping byte 0 must give NotFirmware and not a checksum error.
    const Case cases[] = {
        {"empty", {}, FirmwareProblem::NotFirmware},
        {"other file", flip(0), FirmwareProblem::NotFirmware},
        {"inside fixed header", cut(15), FirmwareProblem::Truncated},
        {"inside payload", cut(good.size() / 2), FirmwareProblem::Truncated},
        {"checksum missing a byte", cut(good.size() - 1), FirmwareProblem::Truncated},
        {"payload byte flipped", flip(good.size() - 10), FirmwareProblem::ChecksumMismatch},
        {"version byte flipped", flip(23), FirmwareProblem::ChecksumMismatch},
        {"checksum byte flipped", flip(good.size() - 1), FirmwareProblem::ChecksumMismatch},
        {"bytes after the checksum", extended, FirmwareProblem::Malformed},
        {"unknown format", MakeFirmware("3.0", 300, {{"Corvex", "X"}}, 2), FirmwareProblem::UnsupportedFormat},
        {"no target", MakeFirmware("3.0", 300, {}), FirmwareProblem::Malformed},
        {"version not a number", MakeFirmware("beta", 300), FirmwareProblem::Malformed},
    };
    for (const auto& c : cases)
    {
        const auto check = CheckFirmwareImage(c.file);
        EXPECT_EQ(check.problem, c.problem) << c.what << ": " << check.message;
        EXPECT_FALSE(check.message.empty()) << c.what;
    }
}

TEST(FirmwareImage, TargetsMatchExactlyOrByFamily)
{
    // A trailing star makes the model a prefix; without it the whole text must be equal, so
    // M640x480 does not cover M640x4800. The vendor has to match even when the model pattern does.
    const struct
    {
        FirmwareTarget target;
        const char* vendor;
        const char* model;
        bool fits;
    } cases[] = {
        {{"Corvex", "Corvex Virtual *"}, "Corvex", "Corvex Virtual M640x480", true},
        {{"Corvex", "Corvex Virtual M*"}, "Corvex", "Corvex Virtual C640x480", false},
        {{"Corvex", "Corvex Virtual M640x480"}, "Corvex", "Corvex Virtual M640x480", true},
        {{"Corvex", "Corvex Virtual M640x480"}, "Corvex", "Corvex Virtual M640x4800", false},
        {{"Other", "Corvex Virtual *"}, "Corvex", "Corvex Virtual M640x480", false},
        {{"Corvex", "*"}, "Corvex", "anything", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.target.Matches(c.vendor, c.model), c.fits) << c.target.model << " / " << c.model;
}

TEST(FirmwareImage, VersionsCompareNumberByNumber)
{
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"2.10", "2.9", 1},    {"2.7.0.128", "2.7.0.128", 0}, {"2.7", "2.7.0.0", 0},
        {"2.7.0.1", "2.7", 1}, {"1.99.99", "2.0", -1},        {"10", "9.9.9", 1},
    };
    for (const auto& c : cases)
    {
        const int result = CompareFirmwareVersions(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since the comparison promises a sign and not a size:
        // -7 would give 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(UpdateArguments, AcceptedForms)
{
    std::string error;
    const auto a = ParseUpdateArguments({"--serial", "21084001", "--file", "fw.bin", "--force"}, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(*a->serialNumber, "21084001");
    EXPECT_EQ(a->file, "fw.bin");
    EXPECT_TRUE(a->force);
    // Covers the short option, a value joined by an equals sign and a file given by position. The
    // file is one argument, so its spaces and semicolon stay part of the name.
    const auto b = ParseUpdateArguments({"-i", "1", "--timeout=3", "path with spaces; rm -rf x"}, error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(*b->index, 1u);
    EXPECT_EQ(b->file, "path with spaces; rm -rf x");
    EXPECT_EQ(b->resetTimeout, std::chrono::seconds(3));
    EXPECT_FALSE(b->force);
    const auto c = ParseUpdateArguments({"--index=0", "-f", "-"}, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->file, "-");
}

TEST(UpdateArguments, MistakesAreExplained)
{
    // In order: nothing given, no file, no camera, two ways to choose a camera, a serial number
    // with letters, a negative index, a missing value, two files, an unknown option, a zero
    // timeout, and a value on a plain switch.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--serial", "1"},
        {"--file", "fw.bin"},
        {"--serial", "1", "--index", "0", "fw.bin"},
        {"--serial", "12ab", "fw.bin"},
        {"--index", "-1", "fw.bin"},
        {"--serial"},
        {"--serial", "1", "a.bin", "b.bin"},
        {"--serial", "1", "--bogus", "fw.bin"},
        {"--serial", "1", "--timeout", "0", "fw.bin"},
        {"--serial", "1", "--force=yes", "fw.bin"},
    };
    for (const auto& args : cases)
    {
        std::string error;
        EXPECT_FALSE(ParseUpdateArguments(args, error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty()) << ::testing::PrintToString(args);
    }
}

TEST(UpdateArguments, CommandLinesSplitWithoutAShell)
{
    // Quotes group and are removed, a backslash keeps the next character literal, and '' yields an
    // empty argument. Variables, wildcards and command substitution stay plain text. Empty input
    // is a valid, empty list.
    const struct
    {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"  -s 1   fw.bin ", {"-s", "1", "fw.bin"}},
        {R"(--file "my firmware.bin")", {"--file", "my firmware.bin"}},
        {R"(--file 'a "b" c')", {"--file", R"(a "b" c)"}},
        {R"(a\ b "c\"d" '')", {"a b", R"(c"d)", ""}},
        {"$(reboot) `id` *.bin ~ ;|&", {"$(reboot)", "`id`", "*.bin", "~", ";|&"}},
    };
    for (const auto& c : cases)
    {
        std::string error;
        const auto args = SplitCommandLine(c.text, error);
        ASSERT_TRUE(args) << c.text << ": " << error;
        EXPECT_EQ(*args, c.args) << c.text;
    }
    // An unclosed quote of either kind and a backslash with nothing after it are errors, not
    // arguments ended early.
    for (const char* bad : {R"(--file "open)", "'open", "trailing\\"})
    {
        std::string error;
        EXPECT_FALSE(SplitCommandLine(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
