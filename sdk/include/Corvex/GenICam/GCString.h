#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace Corvex::GenICam
{

/*
 * The SDK's string of 8-bit characters.
 *
 * Heap instances are always created and destroyed through the class's own
 * allocation operators, so an object made by one side of the library
 * boundary can be freed by the other. Positions and counts follow
 * std::string; failures are reported as Corvex::Exception.
 */
class gcstring
{
public:
    static const size_t npos;  // all bits set: "no position" / "to the end"
    static size_t _npos();

    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    static void* operator new[](size_t size);
    static void operator delete[](void* pointer);

    gcstring();
    gcstring(const char* pc);  // null is taken as ""
    gcstring(const char* pc, size_t n);
    gcstring(size_t count, char ch);
    gcstring(const gcstring& str);
    gcstring(gcstring&& str) noexcept;
    gcstring(const std::string& str);
    virtual ~gcstring();

    gcstring& operator=(const gcstring& str);
    gcstring& operator=(gcstring&& str) noexcept;
    gcstring& operator=(const char* pc);

    virtual const char* c_str() const;
    const std::string& str() const;

    size_t size() const;
    size_t length() const;
    size_t max_size() const;
    size_t capacity() const;
    bool empty() const;
    void resize(size_t n, char ch = '\0');

    int compare(const gcstring& str) const;
    bool operator==(const gcstring& str) const;
    bool operator!=(const gcstring& str) const;
    bool operator<(const gcstring& str) const;
    bool operator>(const gcstring& str) const;
    bool operator==(const char* pc) const;
    bool operator!=(const char* pc) const;
    bool operator<(const char* pc) const;
    bool operator>(const char* pc) const;

    void swap(gcstring& Right);

    // An offset beyond size() throws GENICAM_ERR_OUT_OF_RANGE.
    gcstring substr(size_t offset = 0, size_t count = npos) const;

    size_t find(char ch, size_t offset = 0) const;
    size_t find(const gcstring& str, size_t offset = 0) const;
    // Finds the first count characters of str.
    size_t find(const gcstring& str, size_t offset, size_t count) const;
    size_t find(const char* pc, size_t offset = 0) const;
    // Finds the first count characters of pc, which must hold that many.
    size_t find(const char* pc, size_t offset, size_t count) const;
    size_t find_first_of(const gcstring& str, size_t offset = 0) const;
    size_t find_first_not_of(const gcstring& str, size_t offset = 0) const;

    gcstring& assign(const gcstring& str);
    gcstring& assign(size_t count, char ch);
    gcstring& assign(const char* pc);
    gcstring& assign(const char* pc, size_t n);
    gcstring& append(const gcstring& str);
    gcstring& append(size_t count, char ch);
    gcstring& append(const char* pc);

    gcstring& operator+=(const gcstring& str);
    gcstring& operator+=(const char* pc);
    gcstring& operator+=(char ch);

    // Unchecked like std::string: index must not exceed size().
    char operator[](size_t index) const;

private:
    std::string m_text;
};

gcstring operator+(const gcstring& left, const gcstring& right);
gcstring operator+(const gcstring& left, const char* right);
gcstring operator+(const char* left, const gcstring& right);

std::ostream& operator<<(std::ostream& out, const gcstring& str);
// Reads one whitespace-delimited word.
std::istream& operator>>(std::istream& in, gcstring& str);

}  // namespace Corvex::GenICam
