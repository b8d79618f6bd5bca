#pragma once

#include "Corvex/CorvexDefs.h"

#include <exception>
#include <memory>

namespace Corvex
{

/*
 * The one exception type of the SDK: every failure of an SDK call arrives as
 * a Corvex::Exception carrying an Error code, the message, and where it was
 * raised. Copies share the immutable details, so copying never throws.
 */
class Exception : public std::exception
{
public:
    Exception() noexcept;
    Exception(int line, const char* fileName, const char* funcName, const char* errMsg, Error errorCode);
    Exception(int line, const char* fileName, const char* funcName, const char* buildDate, const char* buildTime,
              const char* errMsg, Error errorCode);
    Exception(const Exception& other) noexcept;
    Exception(Exception&& other) noexcept;
    Exception& operator=(const Exception& other) noexcept;
    Exception& operator=(Exception&& other) noexcept;
    ~Exception() override;

    // "Corvex: <message> [<code>]"
    const char* what() const noexcept override;

    Error GetError() const noexcept;
    // The message as given when raised.
    const char* GetErrorMessage() const noexcept;
    // Message, code, function, file and line (and build date/time when known) on one line.
    const char* GetFullErrorMessage() const noexcept;

    int GetLineNumber() const noexcept;
    const char* GetFileName() const noexcept;
    const char* GetFunctionName() const noexcept;
    const char* GetBuildDate() const noexcept;
    const char* GetBuildTime() const noexcept;

private:
    struct Details;
    // Null only for a default-constructed or moved-from exception.
    std::shared_ptr<const Details> m_details;
};

}  // namespace Corvex

// Throws a Corvex::Exception that records the throwing function's location.
#define CORVEX_THROW(code, message) throw ::Corvex::Exception(__LINE__, __FILE__, __func__, (message), (code))
