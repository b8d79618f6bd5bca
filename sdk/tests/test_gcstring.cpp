/*
 * Checks that gcstring behaves like a standard string and covers the places with rules of its own.
 * Null C strings count as empty text, and positions or sizes out of range are reported as
 * Corvex::Exception. Construction and searching are driven by tables, while the modification test
 * works on one object whose text carries over from line to line, so its steps cannot be reordered.
 * The last tests cover streams and heap allocation.
 */
#include "Corvex/Exception.h"
#include "Corvex/GenICam/GCString.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace
{

using Corvex::GenICam::gcstring;

TEST(GCString, Construction)
{
    // The expected text is a std::string so that the last row can hold a zero byte. Its length of
    // 3 is passed explicitly, because a plain literal would be cut to "a".
    const struct
    {
        gcstring value;
        std::string expected;
    } cases[] = {
        {gcstring(), ""},
        {gcstring("abc"), "abc"},
        {gcstring(static_cast<const char*>(nullptr)), ""},
        {gcstring("abcdef", 3), "abc"},
        {gcstring(nullptr, 5), ""},
        {gcstring(3, 'x'), "xxx"},
        {gcstring(std::string("std")), "std"},
        {gcstring(std::string("a\0b", 3)), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.value.str(), c.expected);
        EXPECT_EQ(c.value.size(), c.expected.size());
        EXPECT_EQ(c.value.length(), c.expected.size());
        EXPECT_EQ(c.value.empty(), c.expected.empty());
        // Taking size() bytes from c_str() also compares what follows an embedded zero byte.
        EXPECT_EQ(std::string(c.value.c_str(), c.value.size()), c.expected);
    }

    gcstring source("moved");
    // The copy is made before the move and must keep its own text afterwards. The source is not
    // read again, since its content after a move is not something to rely on.
    const gcstring copy(source);
    const gcstring moved(std::move(source));
    EXPECT_EQ(copy, "moved");
    EXPECT_EQ(moved, "moved");
}

TEST(GCString, NposIsAllBitsSet)
{
    EXPECT_EQ(gcstring::npos, static_cast<size_t>(-1));
    // The function and the constant must agree, because callers may compare a search result with
    // either.
    EXPECT_EQ(gcstring::_npos(), gcstring::npos);
    EXPECT_EQ(gcstring("abc").find('z'), gcstring::npos);
}

TEST(GCString, FindForms)
{
    const gcstring text("abcabc");
    // Positions in "abcabc" run from 0 to 5. Searching 'b' from 2 skips the one at 1 and finds 4,
    // and a start of 99 gives npos instead of an error. A third argument limits how much of the
    // needle is used: "cax" with 2 searches for "ca", found at 2. Null and empty needles match at
    // 0.
    const struct
    {
        size_t found;
        size_t expected;
    } cases[] = {
        {text.find('b'), 1},
        {text.find('b', 2), 4},
        {text.find('b', 99), gcstring::npos},
        {text.find(gcstring("ca")), 2},
        {text.find(gcstring("bc"), 2), 4},
        {text.find(gcstring("cax"), 0, 2), 2},
        {text.find(gcstring("c"), 0, 50), 2},  // count is capped at the needle's length
        {text.find("abc"), 0},
        {text.find("abc", 1), 3},
        {text.find("cxyz", 0, 1), 2},
        {text.find(static_cast<const char*>(nullptr)), 0},
        {text.find(""), 0},
        {text.find("zz"), gcstring::npos},
        {text.find_first_of(gcstring("cb")), 1},
        {text.find_first_of(gcstring("cb"), 3), 4},
        {text.find_first_not_of(gcstring("ab")), 2},
        {text.find_first_not_of(gcstring("abc")), gcstring::npos},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].found, cases[i].expected) << "case " << i;
}

TEST(GCString, Substr)
{
    const gcstring text("camera");
    EXPECT_EQ(text.substr(), "camera");
    EXPECT_EQ(text.substr(2), "mera");
    EXPECT_EQ(text.substr(1, 3), "ame");
    // A start equal to the length of 6 is still allowed and gives an empty string; 7, one further,
    // throws.
    EXPECT_EQ(text.substr(6), "");
    try
    {
        (void)text.substr(7);
        FAIL() << "no exception";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_OUT_OF_RANGE);
    }
}

TEST(GCString, ComparisonOperators)
{
    const gcstring apple("apple");
    const gcstring banana("banana");
    // Only the sign of compare() is checked, since its size carries no meaning.
    EXPECT_LT(apple.compare(banana), 0);
    EXPECT_GT(banana.compare(apple), 0);
    EXPECT_EQ(apple.compare(gcstring("apple")), 0);

    EXPECT_TRUE(apple < banana);
    EXPECT_TRUE(banana > apple);
    EXPECT_TRUE(apple != banana);
    EXPECT_TRUE(apple == gcstring("apple"));
    EXPECT_TRUE(apple == "apple");
    EXPECT_TRUE("apple" == apple);
    // A text is smaller than a longer one that begins with it, so "apple" and "apples" must differ
    // although the first five characters agree.
    EXPECT_TRUE(apple != "apples");
    EXPECT_TRUE(apple < "b");
    EXPECT_TRUE(apple > "a");
    // A null pointer compares equal to the empty string, in line with construction from null.
    EXPECT_TRUE(gcstring() == static_cast<const char*>(nullptr));
}

TEST(GCString, Modification)
{
    gcstring text;
    // The addresses are compared to show that assign() returns the object itself and not a copy,
    // which would have the same text.
    EXPECT_EQ(&text.assign("abc"), &text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(text.assign(2, 'z'), "zz");
    // With a C string the number is how many characters to take; in the call above it is how often
    // the character is repeated.
    EXPECT_EQ(text.assign("abcdef", 4), "abcd");
    EXPECT_EQ(text.assign(gcstring("q")), "q");
    EXPECT_EQ(&text.append(gcstring("r")), &text);
    EXPECT_EQ(text.append(2, 's'), "qrss");
    EXPECT_EQ(text.append("t"), "qrsst");
    text += gcstring("1");
    text += "2";
    text += '3';
    EXPECT_EQ(text, "qrsst123");
    EXPECT_EQ(text[0], 'q');

    EXPECT_EQ(gcstring("a") + gcstring("b"), "ab");
    EXPECT_EQ(gcstring("a") + "b", "ab");
    EXPECT_EQ("a" + gcstring("b"), "ab");

    text = "short";
    // Growing from 5 to 7 characters pads with the given '!'. The later resize to 2 cuts the text
    // to "sh", which the swap below relies on.
    text.resize(7, '!');
    EXPECT_EQ(text, "short!!");
    text.resize(2);
    EXPECT_EQ(text, "sh");
    EXPECT_GE(text.capacity(), text.size());
    EXPECT_GT(text.max_size(), 0u);

    gcstring other("other");
    text.swap(other);
    EXPECT_EQ(text, "other");
    EXPECT_EQ(other, "sh");
}

TEST(GCString, SizeBeyondMaximumThrowsCorvexException)
{
    gcstring text;
    try
    {
        // npos is the largest size_t, more than a string can hold. The failure must arrive as
        // Corvex::Exception, since no other type is caught here.
        text.resize(gcstring::npos);
        FAIL() << "no exception";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_OUT_OF_RANGE);
    }
}

TEST(GCString, StreamOperators)
{
    std::ostringstream out;
    out << gcstring("hello") << '|';
    EXPECT_EQ(out.str(), "hello|");

    // Extraction skips leading blanks, stops at the next one and replaces the old content, so the
    // second read gives "second" and not both words joined.
    std::istringstream in("  first second");
    gcstring word;
    in >> word;
    EXPECT_EQ(word, "first");
    in >> word;
    EXPECT_EQ(word, "second");
}

TEST(GCString, HeapObjectsUseTheClassOperators)
{
    gcstring* single = new gcstring("heap");
    EXPECT_EQ(*single, "heap");
    delete single;

    // The elements start as empty strings, and one is then assigned. Memory from new[] must be
    // released with delete[], as below.
    gcstring* array = new gcstring[3];
    array[2] = "last";
    EXPECT_EQ(array[2], "last");
    delete[] array;

    const std::unique_ptr<gcstring> owned(new gcstring(4, 'u'));
    EXPECT_STREQ(owned->c_str(), "uuuu");
}

}  // namespace
