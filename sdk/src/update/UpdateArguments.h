#pragma once

// The update library's arguments: the command-line style documented in Corvex/CorvUpdate.h.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Corvex::update
{

struct UpdateOptions
{
    std::optional<std::string> serialNumber;
    std::optional<unsigned int> index;
    std::string file;
    bool force = false;
    std::chrono::milliseconds resetTimeout{10'000};
};

// Reads the options; on a mistake returns nullopt and says what is wrong in `error`.
std::optional<UpdateOptions> ParseUpdateArguments(const std::vector<std::string>& args, std::string& error);

// Splits one command-line text into arguments: blanks separate them outside
// quotes, "..." and '...' group, a backslash takes the next character as it is.
// Nothing else is special. An unterminated quote is a mistake (nullopt).
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& text, std::string& error);

}  // namespace Corvex::update
