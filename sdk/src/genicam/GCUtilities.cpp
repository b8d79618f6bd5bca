/*
 * Provides helper functions for environment variables, URL escaping, splitting text, listing
 * folders and locating loaded modules, together with three process-wide folder settings. The
 * settings live in one lazily created object guarded by a mutex; the Set and Get functions near
 * the end merely choose a slot in it. Environment lookups share one reader that separates an unset
 * variable from an empty one. The remaining functions keep no state, and those that fill a
 * caller's list append to it without clearing it.
 */
#include "Corvex/GenICam/GCUtilities.h"

#include "Internal.h"

#include <dlfcn.h>
#include <fnmatch.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Corvex::GenICam
{

namespace fs = std::filesystem;
using internal::TranslateStdErrors;

namespace
{

std::optional<std::string> ReadEnvironment(const std::string& name)
{
    // The text is copied at once, because later changes to the environment may overwrite what
    // getenv points to.
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

std::string EnvironmentOrEmpty(const char* name)
{
    return ReadEnvironment(name).value_or(std::string());
}

// Tries the sources from most to least specific and treats an empty variable like an unset one.
// With only HOME=/home/u set, the result is /home/u/.cache/corvex/genicam; with none set, it is
// empty. The folder is not created here.
std::string DefaultCacheFolder()
{
    if (auto folder = EnvironmentOrEmpty("CORVEX_GENICAM_CACHE"); !folder.empty())
        return folder;
    if (auto cacheHome = EnvironmentOrEmpty("XDG_CACHE_HOME"); !cacheHome.empty())
        return (fs::path(cacheHome) / "corvex" / "genicam").string();
    if (auto home = EnvironmentOrEmpty("HOME"); !home.empty())
        return (fs::path(home) / ".cache" / "corvex" / "genicam").string();
    return {};
}

// The enumerators serve as array indices, so their order must match the initialiser list in the
// FolderSettings constructor, and a new one also needs a larger array.
enum class FolderSetting
{
    CacheFolder,
    LogConfig,
    CLProtocolFolder
};

// The process-wide folder settings, initialised from the environment on first use.
class FolderSettings
{
public:
    static FolderSettings& Instance()
    {
        // Initialisation of a local static is thread-safe and runs once, so environment changes
        // made after the first access have no effect on the settings.
        static FolderSettings settings;
        return settings;
    }

    // Returns a copy made under the lock; a reference could be changed by a concurrent Set while
    // the caller reads it.
    gcstring Get(FolderSetting which)
    {
        std::lock_guard lock(m_mutex);
        return gcstring(m_values[static_cast<size_t>(which)]);
    }

    void Set(FolderSetting which, const gcstring& value)
    {
        std::lock_guard lock(m_mutex);
        TranslateStdErrors([&] { m_values[static_cast<size_t>(which)] = value.str(); });
    }

private:
    FolderSettings()
        : m_values{DefaultCacheFolder(), EnvironmentOrEmpty("CORVEX_GENICAM_LOG_CONFIG"),
                   EnvironmentOrEmpty("CORVEX_GENICAM_CLPROTOCOL")}
    {
    }

    std::mutex m_mutex;
    std::array<std::string, 3> m_values;  // indexed by FolderSetting
};

// Returns 0 to 15, or -1 for a character that is not a hexadecimal digit: 'b' and 'B' both give
// 11.
int HexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// These are the characters RFC 3986 calls unreserved. Explicit ranges keep the answer independent
// of the locale, which isalnum would not.
bool IsUnreserved(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' ||
           ch == '_' || ch == '~';
}

}  // namespace

// A variable set to an empty text counts as existing.
bool DoesEnvironmentVariableExist(const gcstring& VariableName)
{
    return ReadEnvironment(VariableName.str()).has_value();
}

// Unset and empty variables both give an empty string here; the overload with an output parameter
// can tell them apart.
gcstring GetValueOfEnvironmentVariable(const gcstring& VariableName)
{
    return gcstring(ReadEnvironment(VariableName.str()).value_or(std::string()));
}

// VariableContent is left unchanged when the variable is not set.
bool GetValueOfEnvironmentVariable(const gcstring& VariableName, gcstring& VariableContent)
{
    auto value = ReadEnvironment(VariableName.str());
    if (!value)
        return false;
    VariableContent = gcstring(*value);
    return true;
}

// Expands $(NAME) references in a single pass; text that comes from a variable is not searched
// again, so a self-referring value cannot loop. With A=lib, "$(A)/x y" becomes "lib/x y", or
// "lib/x%20y" when blanks are replaced.
void ReplaceEnvironmentVariables(gcstring& Buffer, bool ReplaceBlankBy20)
{
    // This refers to Buffer's own text, so the result is collected separately and Buffer is
    // assigned only after the scan is done.
    const std::string& input = Buffer.str();
    std::string output = TranslateStdErrors([&] {
        std::string result;
        size_t position = 0;
        while (position < input.size())
        {
            const size_t open = input.find("$(", position);
            const size_t close = open == std::string::npos ? std::string::npos : input.find(')', open + 2);
            if (close == std::string::npos)
            {
                // No further complete reference: keep the rest as it is.
                result.append(input, position);
                break;
            }
            result.append(input, position, open - position);
            // An unset variable expands to nothing. In "a$(B)c", open is 1 and close is 4, so the
            // name is the 4 - 1 - 2 = 1 character at index 3, and scanning resumes at 5.
            result += ReadEnvironment(input.substr(open + 2, close - open - 2)).value_or(std::string());
            position = close + 1;
        }
        // Runs after the expansion, so blanks that came from variable values are replaced too.
        if (ReplaceBlankBy20)
        {
            std::string escaped;
            for (char ch : result)
            {
                if (ch == ' ')
                    escaped += "%20";
                else
                    escaped += ch;
            }
            result.swap(escaped);
        }
        return result;
    });
    Buffer = gcstring(output);
}

// Works byte by byte, so a multi-byte character becomes several escapes, and separators are
// escaped as well: "a/b" gives "a%2Fb". Apply it to single components, not to a complete URL whose
// slashes must survive.
gcstring UrlEncode(const gcstring& Input)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    return TranslateStdErrors([&] {
        std::string encoded;
        encoded.reserve(Input.size());
        for (char ch : Input.str())
        {
            // Where char is signed, bytes from 0x80 up would be negative, and the shift below
            // would give a negative table index.
            const auto byte = static_cast<unsigned char>(ch);
            if (IsUnreserved(byte))
            {
                encoded += ch;
            }
            else
            {
                encoded += '%';
                encoded += kHexDigits[byte >> 4];
                encoded += kHexDigits[byte & 0x0F];
            }
        }
        return gcstring(encoded);
    });
}

// Decodes valid escapes and copies everything else unchanged, so "%zz" or a trailing "%4" stays as
// written. A '+' is not turned into a blank.
gcstring UrlDecode(const gcstring& Input)
{
    return TranslateStdErrors([&] {
        const std::string& text = Input.str();
        std::string decoded;
        decoded.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i)
        {
            // Both digits must lie inside the text: for "%41", 0 + 2 < 3 holds and the result is
            // 'A'.
            if (text[i] == '%' && i + 2 < text.size())
            {
                const int high = HexDigitValue(text[i + 1]);
                const int low = HexDigitValue(text[i + 2]);
                if (high >= 0 && low >= 0)
                {
                    decoded += static_cast<char>(high * 16 + low);
                    // Skips the two digits; the loop's own increment steps past the last one.
                    i += 2;
                    continue;
                }
            }
            decoded += text[i];
        }
        return gcstring(decoded);
    });
}

// Splits at any character of delimiters and produces no empty tokens: ";a;;b" with ";" gives "a"
// and "b". With empty delimiters, a non-empty text becomes a single token.
void Tokenize(const gcstring& str, gcstring_vector& tokens, const gcstring& delimiters)
{
    const std::string& text = str.str();
    const std::string& separators = delimiters.str();
    size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos)
    {
        const size_t end = text.find_first_of(separators, start);
        tokens.push_back(gcstring(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
}

void GetFiles(const gcstring& FileTemplate, gcstring_vector& ListOfFiles, const bool DirectoriesOnly)
{
    if (FileTemplate.empty())
        return;
    const fs::path fileTemplate(FileTemplate.str());
    std::string pattern = fileTemplate.filename().string();
    if (pattern.empty())
        pattern = "*";  // "folder/" lists the whole folder
    const fs::path folder = fileTemplate.has_parent_path() ? fileTemplate.parent_path() : fs::path(".");

    std::error_code error;
    fs::directory_iterator entry(folder, error);
    // A missing folder counts as having no matches; other errors are kept and reported after the
    // loop.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return;

    const std::vector<std::string> names = TranslateStdErrors([&] {
        std::vector<std::string> matches;
        // A failed increment sets error and ends the loop, so the check below covers both opening
        // and reading the folder.
        for (; !error && entry != fs::directory_iterator(); entry.increment(error))
        {
            std::string name = entry->path().filename().string();
            // fnmatch returns 0 on a match. Without flags, '*' also matches names that begin with
            // a dot.
            if (fnmatch(pattern.c_str(), name.c_str(), 0) != 0)
                continue;
            std::error_code typeError;  // an entry that vanished or cannot be examined is skipped
            const bool wanted = DirectoriesOnly ? entry->is_directory(typeError) : entry->is_regular_file(typeError);
            if (wanted && !typeError)
                matches.push_back(std::move(name));
        }
        // Directory iteration has no defined order, so sorting makes the result repeatable.
        std::sort(matches.begin(), matches.end());
        return matches;
    });
    if (error)
        internal::Fail(GENICAM_ERR_ACCESS, "Cannot list folder '" + folder.string() + "': " + error.message());
    // Reached only when the whole listing succeeded, so a failure while reading adds no partial
    // result.
    for (const std::string& name : names)
        ListOfFiles.push_back(gcstring(name));
}

void SetGenICamCacheFolder(const gcstring& CacheFolder)
{
    FolderSettings::Instance().Set(FolderSetting::CacheFolder, CacheFolder);
}

gcstring GetGenICamCacheFolder()
{
    return FolderSettings::Instance().Get(FolderSetting::CacheFolder);
}

void SetGenICamLogConfig(const gcstring& LogConfigFile)
{
    FolderSettings::Instance().Set(FolderSetting::LogConfig, LogConfigFile);
}

gcstring GetGenICamLogConfig()
{
    return FolderSettings::Instance().Get(FolderSetting::LogConfig);
}

void SetGenICamCLProtocolFolder(const gcstring& CLProtocolFolder)
{
    FolderSettings::Instance().Set(FolderSetting::CLProtocolFolder, CLProtocolFolder);
}

gcstring GetGenICamCLProtocolFolder()
{
    return FolderSettings::Instance().Get(FolderSetting::CLProtocolFolder);
}

// Accepts any address inside a loaded module, not just the start of a function, because dladdr1
// looks up the module whose mapping contains it.
gcstring GetModulePathFromFunction(void* pFunction)
{
    if (pFunction == nullptr)
        internal::Fail(GENICAM_ERR_INVALID_ARGUMENT, "Cannot find the module of a null address");

    Dl_info info{};
    link_map* module = nullptr;
    // dladdr1 returns 0 on failure, the reverse of the usual convention. The link map is requested
    // because its empty name identifies the main program.
    if (dladdr1(pFunction, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 || module == nullptr)
    {
        char address[32];
        std::snprintf(address, sizeof address, "%p", pFunction);
        internal::Fail(GENICAM_ERR_INVALID_ARGUMENT,
                       std::string("Address ") + address + " does not belong to any loaded module");
    }

    // The main program's link map has an empty name; ask the kernel for its path.
    std::error_code error;
    const fs::path path =
        module->l_name[0] == '\0' ? fs::read_symlink("/proc/self/exe", error) : fs::absolute(module->l_name, error);
    if (error)
        internal::Fail(GENICAM_ERR_RUN_TIME, "Cannot determine the path of the module: " + error.message());
    return gcstring(path.string());
}

void ThrowBadAlloc()
{
    CORVEX_THROW(GENICAM_ERR_BAD_ALLOCATION, "Bad allocation");
}

}  // namespace Corvex::GenICam
