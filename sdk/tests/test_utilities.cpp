/*
 * Checks the GenICam helpers for environment variables, URL coding, tokenizing, file matching,
 * folder settings and module paths. Results in a gcstring_vector are turned into standard vectors
 * before they are compared, and a small helper checks the code of an expected exception. Two
 * fixtures prepare state outside the test objects, namely environment variables and a temporary
 * folder, and remove it after each test. The folder settings belong to the whole process, so one
 * test puts them back and the other reads their defaults in separate processes.
 */
#include "Corvex/Exception.h"
#include "Corvex/GenICam/GCUtilities.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace Corvex::GenICam;
namespace fs = std::filesystem;

// Copies the items in order into types that GoogleTest can compare and print, so a failed check
// shows both lists.
std::vector<std::string> Strings(const gcstring_vector& list)
{
    std::vector<std::string> result;
    for (const gcstring& item : list)
        result.push_back(item.str());
    return result;
}

// Runs the action and passes only if it throws a Corvex::Exception with the expected code. An
// action that returns normally is recorded as a failure, and a mismatch prints the full message to
// show where the exception came from.
void ExpectError(Corvex::Error expected, const std::function<void()>& action)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), expected) << error.GetFullErrorMessage();
    }
}

// The environment is shared by the whole process, so the variables are set before each test and
// removed after it, even when the test has failed.
class EnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("CORVEX_TEST_VALUE", "value", 1);
        setenv("CORVEX_TEST_EMPTY", "", 1);
        // setenv() stores this text as it is, so the variable's value is itself a reference.
        // ReplacesReferences uses it to show that inserted text is not scanned again.
        setenv("CORVEX_TEST_REFERENCE", "$(CORVEX_TEST_VALUE)", 1);
        // A variable of this name inherited from the shell would break the checks for an unset
        // one.
        unsetenv("CORVEX_TEST_UNSET");
    }
    void TearDown() override
    {
        unsetenv("CORVEX_TEST_VALUE");
        unsetenv("CORVEX_TEST_EMPTY");
        unsetenv("CORVEX_TEST_REFERENCE");
    }
};

TEST_F(EnvironmentTest, ReadsVariables)
{
    EXPECT_TRUE(DoesEnvironmentVariableExist("CORVEX_TEST_VALUE"));
    // A variable that is set to nothing still exists.
    EXPECT_TRUE(DoesEnvironmentVariableExist("CORVEX_TEST_EMPTY"));
    EXPECT_FALSE(DoesEnvironmentVariableExist("CORVEX_TEST_UNSET"));

    EXPECT_EQ(GetValueOfEnvironmentVariable("CORVEX_TEST_VALUE"), "value");
    // This form returns an empty string for a missing variable, so it cannot tell missing from
    // empty. The form with two arguments can, through its return value.
    EXPECT_EQ(GetValueOfEnvironmentVariable("CORVEX_TEST_UNSET"), "");

    gcstring content("untouched");
    EXPECT_FALSE(GetValueOfEnvironmentVariable("CORVEX_TEST_UNSET", content));
    EXPECT_EQ(content, "untouched");
    // The variable exists, so the call succeeds and clears the old text; for the unset one above
    // the text stayed.
    EXPECT_TRUE(GetValueOfEnvironmentVariable("CORVEX_TEST_EMPTY", content));
    EXPECT_EQ(content, "");
    EXPECT_TRUE(GetValueOfEnvironmentVariable("CORVEX_TEST_VALUE", content));
    EXPECT_EQ(content, "value");
}

TEST_F(EnvironmentTest, ReplacesReferences)
{
    // An unset variable is replaced by nothing, a dollar sign before a reference is kept, and a
    // reference without its closing bracket stays as written. With blanks set, spaces in the whole
    // text become %20, not just those from the variable's value.
    const struct
    {
        const char* input;
        bool blanks;
        const char* expected;
    } cases[] = {
        {"$(CORVEX_TEST_VALUE)/file.xml", false, "value/file.xml"},
        {"<$(CORVEX_TEST_UNSET)>", false, "<>"},
        {"$(CORVEX_TEST_VALUE)$(CORVEX_TEST_VALUE)", false, "valuevalue"},
        {"$$(CORVEX_TEST_VALUE)", false, "$value"},
        {"$(CORVEX_TEST_REFERENCE)", false, "$(CORVEX_TEST_VALUE)"},  // not expanded twice
        {"open $(CORVEX_TEST_VALUE", false, "open $(CORVEX_TEST_VALUE"},
        {"no references", false, "no references"},
        {"a $(CORVEX_TEST_VALUE) b", true, "a%20value%20b"},
        {"", true, ""},
    };
    for (const auto& c : cases)
    {
        gcstring buffer(c.input);
        ReplaceEnvironmentVariables(buffer, c.blanks);
        EXPECT_EQ(buffer, c.expected) << "input: " << c.input;
    }
    // Called without the flag, spaces stay as they are.
    gcstring defaulted("a b");
    ReplaceEnvironmentVariables(defaulted);
    EXPECT_EQ(defaulted, "a b");
}

TEST(GCUtilities, UrlEncoding)
{
    // These rows hold in both directions. Letters, digits and - . _ ~ stay, and other bytes become
    // a percent sign with two upper-case hex digits. A character of two bytes is encoded byte by
    // byte, giving %C3%BC.
    const struct
    {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"/?&=+%", "%2F%3F%26%3D%2B%25"},
        {"\xC3\xBC", "%C3%BC"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(UrlEncode(c.plain), c.encoded);
        EXPECT_EQ(UrlDecode(c.encoded), c.plain);
    }

    // These inputs are only decoded, because encoding the result would not give them back.
    // Lower-case digits are accepted, a plus sign is not a blank, and a percent sign without two
    // hex digits stays. In "%%41" the first percent sign is therefore kept and %41 becomes 'A'.
    const struct
    {
        const char* input;
        const char* decoded;
    } decodeCases[] = {
        {"%2f%2F", "//"}, {"a+b", "a+b"}, {"%zz%4", "%zz%4"}, {"100%", "100%"}, {"%%41", "%A"},
    };
    for (const auto& c : decodeCases)
        EXPECT_EQ(UrlDecode(c.input), c.decoded) << "input: " << c.input;

    // The first byte is zero, so the text is passed as a std::string and read back with str(); a C
    // string would end before it began. The counter is an int because an unsigned char could not
    // reach 256.
    std::string allBytes;
    for (int byte = 0; byte < 256; ++byte)
        allBytes += static_cast<char>(byte);
    EXPECT_EQ(UrlDecode(UrlEncode(gcstring(allBytes))).str(), allBytes);
}

TEST(GCUtilities, Tokenize)
{
    // Each character in the delimiter text separates on its own, and runs of them give no empty
    // tokens: "x,y;;z" split at ",;" gives x, y and z. Without delimiters the text stays one
    // token.
    const struct
    {
        const char* text;
        const char* delimiters;
        std::vector<std::string> expected;
    } cases[] = {
        {"a b c", " ", {"a", "b", "c"}},
        {"  a   b  ", " ", {"a", "b"}},
        {"x,y;;z", ",;", {"x", "y", "z"}},
        {"", " ", {}},
        {"   ", " ", {}},
        {"whole", "", {"whole"}},
    };
    for (const auto& c : cases)
    {
        gcstring_vector tokens;
        Tokenize(c.text, tokens, c.delimiters);
        EXPECT_EQ(Strings(tokens), c.expected) << "text: '" << c.text << "'";
    }

    gcstring_vector tokens;
    tokens.push_back("kept");
    Tokenize("p q", tokens);  // default delimiter is a blank; tokens are appended
    EXPECT_EQ(Strings(tokens), (std::vector<std::string>{"kept", "p", "q"}));
}

// Gives each test a fresh folder with four files and two directories. One directory is called
// sub.xml, so it matches the same pattern as the files and shows whether the two kinds are told
// apart.
class GetFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folders.
        // Remains of an earlier run with the same id are removed next.
        m_folder = fs::temp_directory_path() / ("corvex_getfiles_" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "sub.xml");
        fs::create_directories(m_folder / "other");
        // b.xml is created before a.xml, so a listing in order of creation would not pass as
        // sorted.
        for (const char* name : {"b.xml", "a.xml", "c.txt", "long.xml"})
            std::ofstream(m_folder / name) << "x";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The pattern is joined to the folder, but the names come back without it, so the tests
    // compare bare names.
    std::vector<std::string> List(const std::string& pattern, bool directoriesOnly)
    {
        gcstring_vector names;
        GetFiles((m_folder / pattern).string(), names, directoriesOnly);
        return Strings(names);
    }

    fs::path m_folder;
};

TEST_F(GetFilesTest, MatchesWildcardsSorted)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(List("*.xml", false), (Names{"a.xml", "b.xml", "long.xml"}));
    // A question mark stands for exactly one character, which leaves out long.xml.
    EXPECT_EQ(List("?.xml", false), (Names{"a.xml", "b.xml"}));
    EXPECT_EQ(List("c.txt", false), (Names{"c.txt"}));
    EXPECT_EQ(List("*", false), (Names{"a.xml", "b.xml", "c.txt", "long.xml"}));
    // With directoriesOnly set, files are left out, and the entries "." and ".." do not appear
    // either.
    EXPECT_EQ(List("*", true), (Names{"other", "sub.xml"}));
    EXPECT_EQ(List("*.xml", true), (Names{"sub.xml"}));
    EXPECT_EQ(List("*.none", false), Names{});
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_EQ(List("missing/*.xml", false), Names{});

    gcstring_vector names;
    names.push_back("kept");
    // Called without the last argument, it lists files and appends them after what the vector
    // already holds.
    GetFiles((m_folder / "a.*").string(), names);
    EXPECT_EQ(Strings(names), (Names{"kept", "a.xml"}));
}

TEST(GCUtilities, FolderSettings)
{
    // Pairs of function pointers let one loop check three settings that share the same signatures.
    const struct
    {
        void (*set)(const gcstring&);
        gcstring (*get)();
    } settings[] = {
        {SetGenICamCacheFolder, GetGenICamCacheFolder},
        {SetGenICamLogConfig, GetGenICamLogConfig},
        {SetGenICamCLProtocolFolder, GetGenICamCLProtocolFolder},
    };
    for (const auto& setting : settings)
    {
        // The old value is put back at the end because the setting would otherwise stay changed
        // for later tests in this process. The checks in between do not return early, so a
        // mismatch cannot skip that step.
        const gcstring original = setting.get();
        setting.set("/tmp/corvex setting");
        EXPECT_EQ(setting.get(), "/tmp/corvex setting");
        setting.set(original);
        EXPECT_EQ(setting.get(), original);
    }
}

// Each statement runs in a freshly started copy of this program, where the
// settings have not been read yet.
TEST(GCUtilitiesDeathTest, FolderDefaultsComeFromTheEnvironment)
{
    // GoogleTest's default style forks the running process, and the child could then inherit
    // settings that an earlier test has read or changed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so its result travels back as the exit code: 0 if all
    // three folders match, otherwise 1.
    EXPECT_EXIT(
        {
            setenv("CORVEX_GENICAM_CACHE", "/cache/corvex", 1);
            setenv("CORVEX_GENICAM_LOG_CONFIG", "/etc/corvex/log.properties", 1);
            setenv("CORVEX_GENICAM_CLPROTOCOL", "/opt/clprotocol", 1);
            std::exit(GetGenICamCacheFolder() == "/cache/corvex" &&
                              GetGenICamLogConfig() == "/etc/corvex/log.properties" &&
                              GetGenICamCLProtocolFolder() == "/opt/clprotocol"
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Without its own variable, the cache folder is built from XDG_CACHE_HOME: "/xdg" gives
    // "/xdg/corvex/genicam". The other two settings have no such fallback here and are empty.
    EXPECT_EXIT(
        {
            unsetenv("CORVEX_GENICAM_CACHE");
            unsetenv("CORVEX_GENICAM_LOG_CONFIG");
            unsetenv("CORVEX_GENICAM_CLPROTOCOL");
            setenv("XDG_CACHE_HOME", "/xdg", 1);
            std::exit(GetGenICamCacheFolder() == "/xdg/corvex/genicam" && GetGenICamLogConfig().empty() &&
                              GetGenICamCLProtocolFolder().empty()
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // With XDG_CACHE_HOME missing as well, the cache folder is placed under .cache in the home
    // folder.
    EXPECT_EXIT(
        {
            unsetenv("CORVEX_GENICAM_CACHE");
            unsetenv("XDG_CACHE_HOME");
            setenv("HOME", "/home/someone", 1);
            std::exit(GetGenICamCacheFolder() == "/home/someone/.cache/corvex/genicam" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Its address lies in the test program itself, in contrast to UrlEncode, which the test below
// expects in the shared library.
int FunctionInThisProgram()
{
    return 1;
}

TEST(GCUtilities, ModulePathFromFunction)
{
    const std::string libraryPath = GetModulePathFromFunction(reinterpret_cast<void*>(&UrlEncode)).str();
    EXPECT_TRUE(libraryPath.ends_with("/libCorvex.so")) << libraryPath;
    EXPECT_TRUE(fs::path(libraryPath).is_absolute());

    const gcstring programPath = GetModulePathFromFunction(reinterpret_cast<void*>(&FunctionInThisProgram));
    // On Linux /proc/self/exe is a link to the running executable, which gives the expected path
    // without relying on argv.
    EXPECT_EQ(programPath.str(), fs::read_symlink("/proc/self/exe").string());

    // An address on the stack belongs to no loaded module, so it is refused with the same code as
    // a null pointer.
    int onTheStack = 0;
    ExpectError(Corvex::GENICAM_ERR_INVALID_ARGUMENT, [] { GetModulePathFromFunction(nullptr); });
    ExpectError(Corvex::GENICAM_ERR_INVALID_ARGUMENT, [&] { GetModulePathFromFunction(&onTheStack); });
}

TEST(GCUtilities, ThrowBadAlloc)
{
    try
    {
        ThrowBadAlloc();
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_BAD_ALLOCATION);
        EXPECT_STREQ(error.GetErrorMessage(), "Bad allocation");
    }
}

}  // namespace
