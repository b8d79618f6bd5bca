/*
 * Carries an error as one block of details that copies of the exception share through a shared
 * pointer. The full constructor fills the block and composes both texts up front, so the accessors
 * only hand out pointers into it and need no allocation. A default-constructed or moved-from
 * object has no block, and the accessors then answer with fixed fallbacks. A returned pointer
 * stays valid as long as some copy still holds the block.
 */
#include "Corvex/Exception.h"

#include <string>
#include <string_view>
#include <utility>

namespace Corvex
{

namespace
{

constexpr Error kUnspecifiedError = CORVEX_ERR_ERROR;
constexpr const char* kUnspecifiedWhat = "Corvex: Unspecified error [-1001]";
static_assert(kUnspecifiedError == -1001, "kUnspecifiedWhat names the code");

// Constructing std::string from a null pointer is undefined, so a missing text becomes an empty
// one, which ComposeTexts leaves out.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Cuts at the last separator of either style: "src/a\b.cpp" gives "b.cpp", a bare name comes back
// whole. The result is a view into path and must not outlive it.
std::string_view BaseName(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

struct Exception::Details
{
    int line = 0;
    std::string fileName;
    std::string funcName;
    std::string buildDate;
    std::string buildTime;
    std::string message;
    Error code = kUnspecifiedError;
    std::string what;
    std::string fullMessage;

    void ComposeTexts()
    {
        what = "Corvex: " + (message.empty() ? std::string("Unspecified error") : message) + " [" +
               std::to_string(static_cast<int>(code)) + "]";
        fullMessage = what;
        if (!funcName.empty())
        {
            // __func__ gives a bare name; std::source_location a full signature.
            fullMessage += " in " + funcName;
            if (funcName.find('(') == std::string::npos)
                fullMessage += "()";
        }
        if (!fileName.empty())
        {
            fullMessage += " at ";
            fullMessage += BaseName(fileName);
            if (line > 0)
                fullMessage += ":" + std::to_string(line);
        }
        if (!buildDate.empty() || !buildTime.empty())
        {
            fullMessage += " (built " + buildDate;
            if (!buildDate.empty() && !buildTime.empty())
                fullMessage += " ";
            fullMessage += buildTime + ")";
        }
    }
};

Exception::Exception() noexcept = default;

Exception::Exception(int line, const char* fileName, const char* funcName, const char* errMsg, Error errorCode)
    : Exception(line, fileName, funcName, nullptr, nullptr, errMsg, errorCode)
{
}

Exception::Exception(int line, const char* fileName, const char* funcName, const char* buildDate, const char* buildTime,
                     const char* errMsg, Error errorCode)
{
    auto details = std::make_shared<Details>();
    details->line = line;
    details->fileName = Text(fileName);
    details->funcName = Text(funcName);
    details->buildDate = Text(buildDate);
    details->buildTime = Text(buildTime);
    details->message = Text(errMsg);
    details->code = errorCode;
    details->ComposeTexts();
    // Assigned last, so an allocation that throws above never leaves an exception with
    // half-composed texts.
    m_details = std::move(details);
}

Exception::Exception(const Exception& other) noexcept = default;
Exception::Exception(Exception&& other) noexcept = default;
Exception& Exception::operator=(const Exception& other) noexcept = default;
Exception& Exception::operator=(Exception&& other) noexcept = default;
Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_details ? m_details->what.c_str() : kUnspecifiedWhat;
}

Error Exception::GetError() const noexcept
{
    return m_details ? m_details->code : kUnspecifiedError;
}

const char* Exception::GetErrorMessage() const noexcept
{
    return m_details ? m_details->message.c_str() : "";
}

const char* Exception::GetFullErrorMessage() const noexcept
{
    return m_details ? m_details->fullMessage.c_str() : kUnspecifiedWhat;
}

int Exception::GetLineNumber() const noexcept
{
    return m_details ? m_details->line : 0;
}

const char* Exception::GetFileName() const noexcept
{
    return m_details ? m_details->fileName.c_str() : "";
}

const char* Exception::GetFunctionName() const noexcept
{
    return m_details ? m_details->funcName.c_str() : "";
}

const char* Exception::GetBuildDate() const noexcept
{
    return m_details ? m_details->buildDate.c_str() : "";
}

const char* Exception::GetBuildTime() const noexcept
{
    return m_details ? m_details->buildTime.c_str() : "";
}

}  // namespace Corvex
