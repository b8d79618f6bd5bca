/*
 * Implements a string class as a thin layer over the std::string member m_text. Operations that
 * may allocate run inside TranslateStdErrors, while searches, comparisons and moves go straight to
 * the member. Plain character pointers pass through one helper that turns null into an empty
 * string, so null is accepted wherever a C string is taken. The assignment and concatenation
 * operators are built on assign and append, which keeps the null and error handling in one place.
 */
#include "Corvex/GenICam/GCString.h"

#include "Internal.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <utility>

namespace Corvex::GenICam
{

using internal::TranslateStdErrors;

namespace
{

// std::string must not be built from or compared with a null pointer, so null is replaced by a
// literal with static lifetime.
const char* TextOrEmpty(const char* pc)
{
    return pc ? pc : "";
}

}  // namespace

// The same all-ones value as std::string::npos, which lets the find methods return the member's
// result unchanged.
const size_t gcstring::npos = static_cast<size_t>(-1);

size_t gcstring::_npos()
{
    return npos;
}

// These operators cover the gcstring object itself when it is created with new; the character
// buffer is still managed by m_text. Allocation and release must stay paired, so changing
// AllocateObject here means changing the matching delete as well.
void* gcstring::operator new(size_t size)
{
    return internal::AllocateObject(size);
}

void gcstring::operator delete(void* pointer)
{
    internal::FreeObject(pointer);
}

void* gcstring::operator new[](size_t size)
{
    return internal::AllocateObject(size);
}

void gcstring::operator delete[](void* pointer)
{
    internal::FreeObject(pointer);
}

gcstring::gcstring() = default;

gcstring::gcstring(const char* pc) : m_text(TranslateStdErrors([&] { return std::string(TextOrEmpty(pc)); })) {}

// Takes exactly n characters, including embedded zeros, so pc must point to at least n readable
// ones. With a null pc, n is ignored and the string is empty.
gcstring::gcstring(const char* pc, size_t n)
    : m_text(TranslateStdErrors([&] { return pc ? std::string(pc, n) : std::string(); }))
{
}

gcstring::gcstring(size_t count, char ch) : m_text(TranslateStdErrors([&] { return std::string(count, ch); })) {}

// The copy is made inside the lambda so that a failing allocation passes through
// TranslateStdErrors; a plain member initialiser would bypass it.
gcstring::gcstring(const gcstring& str) : m_text(TranslateStdErrors([&] { return str.m_text; })) {}

gcstring::gcstring(gcstring&& str) noexcept : m_text(std::move(str.m_text)) {}

gcstring::gcstring(const std::string& str) : m_text(TranslateStdErrors([&] { return str; })) {}

gcstring::~gcstring() = default;

gcstring& gcstring::operator=(const gcstring& str)
{
    return assign(str);
}

gcstring& gcstring::operator=(gcstring&& str) noexcept
{
    m_text = std::move(str.m_text);
    return *this;
}

gcstring& gcstring::operator=(const char* pc)
{
    return assign(pc);
}

// The pointer stays valid only until the string is next modified or destroyed.
const char* gcstring::c_str() const
{
    return m_text.c_str();
}

const std::string& gcstring::str() const
{
    return m_text;
}

size_t gcstring::size() const
{
    return m_text.size();
}

size_t gcstring::length() const
{
    return m_text.length();
}

size_t gcstring::max_size() const
{
    return m_text.max_size();
}

size_t gcstring::capacity() const
{
    return m_text.capacity();
}

bool gcstring::empty() const
{
    return m_text.empty();
}

void gcstring::resize(size_t n, char ch)
{
    TranslateStdErrors([&] { m_text.resize(n, ch); });
}

// Only the sign of the result has a meaning: negative, zero or positive.
int gcstring::compare(const gcstring& str) const
{
    return m_text.compare(str.m_text);
}

bool gcstring::operator==(const gcstring& str) const
{
    return m_text == str.m_text;
}

bool gcstring::operator!=(const gcstring& str) const
{
    return m_text != str.m_text;
}

bool gcstring::operator<(const gcstring& str) const
{
    return m_text < str.m_text;
}

bool gcstring::operator>(const gcstring& str) const
{
    return m_text > str.m_text;
}

// A null pc compares equal to an empty string, in line with construction from null.
bool gcstring::operator==(const char* pc) const
{
    return m_text == TextOrEmpty(pc);
}

bool gcstring::operator!=(const char* pc) const
{
    return m_text != TextOrEmpty(pc);
}

bool gcstring::operator<(const char* pc) const
{
    return m_text < TextOrEmpty(pc);
}

bool gcstring::operator>(const char* pc) const
{
    return m_text > TextOrEmpty(pc);
}

void gcstring::swap(gcstring& Right)
{
    m_text.swap(Right.m_text);
}

// A count reaching past the end is cut short: offset 3 with count 10 on "abcde" gives "de".
gcstring gcstring::substr(size_t offset, size_t count) const
{
    // An offset equal to the length is allowed and gives an empty string: for length 5, offset 5
    // passes and 6 fails. Checking first allows a message that names both numbers.
    if (offset > m_text.size())
        internal::Fail(GENICAM_ERR_OUT_OF_RANGE, "Offset " + std::to_string(offset) +
                                                     " is beyond the end of a string of length " +
                                                     std::to_string(m_text.size()));
    return TranslateStdErrors([&] { return gcstring(m_text.substr(offset, count)); });
}

size_t gcstring::find(char ch, size_t offset) const
{
    return m_text.find(ch, offset);
}

size_t gcstring::find(const gcstring& str, size_t offset) const
{
    return m_text.find(str.m_text, offset);
}

size_t gcstring::find(const gcstring& str, size_t offset, size_t count) const
{
    // Never read past the end of str.
    return m_text.find(str.m_text.data(), offset, std::min(count, str.m_text.size()));
}

size_t gcstring::find(const char* pc, size_t offset) const
{
    return m_text.find(TextOrEmpty(pc), offset);
}

// For a non-null pc, count characters are read without looking for a terminator. A null pc forces
// the count to 0, and an empty search text is found at offset itself as long as offset is within
// the length.
size_t gcstring::find(const char* pc, size_t offset, size_t count) const
{
    return m_text.find(TextOrEmpty(pc), offset, pc ? count : 0);
}

// Treats str as a set of characters, not as a sequence: searching "a-b_c" for "_-" gives 1.
size_t gcstring::find_first_of(const gcstring& str, size_t offset) const
{
    return m_text.find_first_of(str.m_text, offset);
}

size_t gcstring::find_first_not_of(const gcstring& str, size_t offset) const
{
    return m_text.find_first_not_of(str.m_text, offset);
}

gcstring& gcstring::assign(const gcstring& str)
{
    TranslateStdErrors([&] { m_text.assign(str.m_text); });
    return *this;
}

gcstring& gcstring::assign(size_t count, char ch)
{
    TranslateStdErrors([&] { m_text.assign(count, ch); });
    return *this;
}

gcstring& gcstring::assign(const char* pc)
{
    TranslateStdErrors([&] { m_text.assign(TextOrEmpty(pc)); });
    return *this;
}

gcstring& gcstring::assign(const char* pc, size_t n)
{
    // The length has to become 0 along with the null replacement, since the substitute literal has
    // no n characters to read.
    TranslateStdErrors([&] { m_text.assign(TextOrEmpty(pc), pc ? n : 0); });
    return *this;
}

gcstring& gcstring::append(const gcstring& str)
{
    TranslateStdErrors([&] { m_text.append(str.m_text); });
    return *this;
}

gcstring& gcstring::append(size_t count, char ch)
{
    TranslateStdErrors([&] { m_text.append(count, ch); });
    return *this;
}

gcstring& gcstring::append(const char* pc)
{
    TranslateStdErrors([&] { m_text.append(TextOrEmpty(pc)); });
    return *this;
}

gcstring& gcstring::operator+=(const gcstring& str)
{
    return append(str);
}

gcstring& gcstring::operator+=(const char* pc)
{
    return append(pc);
}

gcstring& gcstring::operator+=(char ch)
{
    return append(1, ch);
}

// The index is not checked. An index equal to the length reads the terminating zero; anything
// larger breaks the precondition of std::string.
char gcstring::operator[](size_t index) const
{
    return m_text[index];
}

gcstring operator+(const gcstring& left, const gcstring& right)
{
    gcstring result(left);
    result += right;
    return result;
}

gcstring operator+(const gcstring& left, const char* right)
{
    gcstring result(left);
    result += right;
    return result;
}

gcstring operator+(const char* left, const gcstring& right)
{
    gcstring result(left);
    result += right;
    return result;
}

std::ostream& operator<<(std::ostream& out, const gcstring& str)
{
    return out << str.str();
}

// Reads one whitespace-delimited word, so "two words" yields "two". Going through a temporary
// leaves str as it was when nothing could be extracted, and the stream state tells the caller.
std::istream& operator>>(std::istream& in, gcstring& str)
{
    std::string word;
    if (in >> word)
        str = gcstring(word);
    return in;
}

}  // namespace Corvex::GenICam
