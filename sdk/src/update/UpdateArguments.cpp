/*
 * Turns a command line into checked update options. SplitCommandLine cuts one text into arguments,
 * and ParseUpdateArguments takes such a list, walks it once from left to right and then checks the
 * combination: a file and exactly one way to choose the camera. Both stop at the first mistake,
 * returning nullopt with a message in error; on success they leave error untouched, so the
 * returned optional is what tells the outcome.
 */
#include "update/UpdateArguments.h"

#include <charconv>
#include <cmath>

namespace Corvex::update
{

namespace
{

// The whole text must be digits: from_chars skips no blanks and takes no sign here, "12a" fails
// because ptr stops before the end, and a number too large for the type fails through ec. After a
// failure value may still have been changed.
bool ParseUnsigned(const std::string& text, unsigned long long& value)
{
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc{} && ptr == end;
}

}  // namespace

std::optional<UpdateOptions> ParseUpdateArguments(const std::vector<std::string>& args, std::string& error)
{
    UpdateOptions options;
    bool haveFile = false;
    for (size_t i = 0; i < args.size(); ++i)
    {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only long options are split, at the first '=': "--file=a=b" gives "--file" and "a=b".
        // "-s=5" stays whole and is refused as an unknown option.
        if (name.starts_with("--"))
            if (const auto eq = name.find('='); eq != std::string::npos)
            {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        // The option's value: after '=' or the next argument.
        auto value = [&]() -> std::optional<std::string> {
            // An inline value counts even when empty, so "--file=" does not swallow the argument
            // after it.
            if (inlineValue)
                return inlineValue;
            // Moves the loop's own index on, so the value is not read again as an option. Each
            // branch must therefore call this at most once. The next argument is taken even if it
            // starts with '-'.
            if (i + 1 < args.size())
                return args[++i];
            error = "The option " + name + " needs a value.";
            return std::nullopt;
        };
        if (name == "--serial" || name == "-s")
        {
            const auto v = value();
            if (!v)
                return std::nullopt;
            unsigned long long number = 0;
            if (!ParseUnsigned(*v, number))
            {
                error = "The serial number must be decimal digits, not \"" + *v + "\".";
                return std::nullopt;
            }
            // The text is kept, not the number, so leading zeros survive; parsing serves to check
            // it. A repeated --serial replaces the earlier one.
            options.serialNumber = *v;
        }
        else if (name == "--index" || name == "-i")
        {
            const auto v = value();
            if (!v)
                return std::nullopt;
            unsigned long long number = 0;
            // The limit keeps the cast below from cutting bits off: 4294967296 would otherwise
            // turn into index 0 where unsigned int has 32 bits.
            if (!ParseUnsigned(*v, number) || number > 0xFFFFFFFFull)
            {
                error = "The camera index must be a number from 0, not \"" + *v + "\".";
                return std::nullopt;
            }
            options.index = static_cast<unsigned int>(number);
        }
        else if (name == "--file" || name == "-f")
        {
            const auto v = value();
            if (!v)
                return std::nullopt;
            if (haveFile)
            {
                error = "Give one firmware file only.";
                return std::nullopt;
            }
            options.file = *v;
            haveFile = true;
        }
        else if (name == "--timeout")
        {
            const auto v = value();
            if (!v)
                return std::nullopt;
            unsigned long long seconds = 0;
            if (!ParseUnsigned(*v, seconds) || seconds == 0 || seconds > 3600)
            {
                error = "The timeout must be a whole number of seconds from 1 to 3600, not \"" + *v + "\".";
                return std::nullopt;
            }
            options.resetTimeout = std::chrono::seconds(seconds);
        }
        else if (name == "--force" && !inlineValue)
            options.force = true;
        else if (name.starts_with("-") && name != "-")
        {
            // Also reached by "--force=1", since --force takes no value. args[i] is still the
            // option here, as value() was not called, and it shows the text that name lost at the
            // '='.
            error = "Unknown option \"" + args[i] + "\".";
            return std::nullopt;
        }
        else if (haveFile)
        {
            error = "Give one firmware file only (\"" + args[i] + "\" is a second one).";
            return std::nullopt;
        }
        else
        {
            // A plain argument is the firmware file, and so is a lone "-". It shares haveFile with
            // --file, so the two forms together count as two files.
            options.file = args[i];
            haveFile = true;
        }
    }
    // These checks wait until the loop has ended because the options may come in any order. An
    // empty file name counts as none.
    if (!haveFile || options.file.empty())
        error = "No firmware file given (--file PATH).";
    else if (options.serialNumber && options.index)
        error = "Choose the camera either by serial number or by index, not both.";
    else if (!options.serialNumber && !options.index)
        error = "No camera chosen (--serial N or --index I).";
    else
        return options;
    return std::nullopt;
}

std::optional<std::vector<std::string>> SplitCommandLine(const std::string& text, std::string& error)
{
    std::vector<std::string> args;
    std::string current;
    // Kept apart from current.empty() so that "" in the text yields an empty argument instead of
    // vanishing.
    bool inArgument = false;
    // The quote character that opened the present group, or 0 outside quotes.
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // Tested before the quotes, so \" inside "..." adds a quote character instead of closing
        // the group. Inside '...' a backslash is an ordinary character.
        if (c == '\\' && quote != '\'')
        {
            if (i + 1 == text.size())
            {
                error = "The command line ends in a lone backslash.";
                return std::nullopt;
            }
            current += text[++i];
            inArgument = true;
        }
        else if (quote != 0)
        {
            // Closing a quote does not end the argument: a"b c"d becomes the single argument ab
            // cd. The other kind of quote is plain text in here.
            if (c == quote)
                quote = 0;
            else
                current += c;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
            inArgument = true;
        }
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            if (inArgument)
                args.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it must be cleared before the next
            // argument.
            current.clear();
            inArgument = false;
        }
        else
        {
            current += c;
            inArgument = true;
        }
    }
    if (quote != 0)
    {
        error = std::string("The command line has an unterminated ") + quote + " quote.";
        return std::nullopt;
    }
    // The last argument has no blank after it to push it.
    if (inArgument)
        args.push_back(std::move(current));
    return args;
}

}  // namespace Corvex::update
