// PGM and PPM (Netpbm): P5/P6 raw samples (16-bit ones big-endian, as Netpbm
// prescribes) and P2/P3 ASCII.

#include "Internal.h"
#include "image/files/Codecs.h"

#include <charconv>

namespace Corvex::internal::files
{
namespace
{

constexpr const char* kName = "PNM";

// A forward-only cursor over the file's bytes. It starts at 2, just past the magic number, and the
// constructor does not check the size, so the caller must have made sure that two bytes exist.
// From there m_pos stays at or below the file size.
class PnmReader
{
public:
    explicit PnmReader(ByteView file) : m_file(file) {}

    // A comment is eaten up to its line end; the CR or LF itself is then taken as plain white
    // space on the next pass. At the end of the file it simply returns, and the caller finds
    // nothing left to read.
    void SkipSpaceAndComments()
    {
        while (m_pos < m_file.size())
        {
            const uint8_t c = m_file[m_pos];
            if (c == '#')
                while (m_pos < m_file.size() && m_file[m_pos] != '\n' && m_file[m_pos] != '\r')
                    ++m_pos;
            else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
                ++m_pos;
            else
                return;
        }
    }

    uint64_t Number(const char* what)
    {
        SkipSpaceAndComments();
        const char* first = reinterpret_cast<const char*>(m_file.data()) + m_pos;
        const char* last = reinterpret_cast<const char*>(m_file.data()) + m_file.size();
        uint64_t value = 0;
        // from_chars takes no leading space and, for an unsigned type, no sign, so "-1" is
        // refused. A value too big for 64 bits comes back as an error and ends in Corrupt as well.
        // Parsing stops at the first non-digit, which stays unread.
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end == first)
            Corrupt(kName, std::string("the ") + what + " is missing or not a number.");
        m_pos += static_cast<size_t>(end - first);
        return value;
    }

    // The single whitespace byte that separates the header from raw samples.
    void EndOfHeader()
    {
        if (m_pos >= m_file.size())
            Corrupt(kName, "the file ends in its header.");
        // Exactly one byte is passed over: raw samples follow at once, and a sample of 10 or 32
        // would look like white space to SkipSpaceAndComments.
        ++m_pos;
    }

    ByteView Rest() const { return m_file.subspan(m_pos); }

private:
    ByteView m_file;
    size_t m_pos = 2;
};

// Both possible maxima, 255 and 65535, fit in five digits, so the eight-byte buffer suffices and
// the to_chars error code needs no test.
void AppendNumber(Bytes& out, unsigned value, char separator)
{
    char text[8];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.insert(out.end(), text, result.ptr);
    out.push_back(static_cast<uint8_t>(separator));
}

}  // namespace

// The raster must already have the channel count of the file type, three for colour and one for
// grey; nothing is converted here. An 8-bit grey 640x480 image in binary form starts with "P5\n640
// 480\n255\n".
Bytes EncodePnm(const Raster& raster, bool colour, bool binary)
{
    const unsigned channels = colour ? 3 : 1;
    if (raster.channels != channels)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "PNM: the pixels do not match the file type.");
    const unsigned maxValue = raster.bits == 16 ? 65535 : 255;
    const std::string header = std::string(binary ? (colour ? "P6" : "P5") : (colour ? "P3" : "P2")) + "\n" +
                               std::to_string(raster.width) + " " + std::to_string(raster.height) + "\n" +
                               std::to_string(maxValue) + "\n";
    Bytes out(header.begin(), header.end());
    const size_t samplesPerRow = raster.width * channels;
    if (binary)
    {
        out.reserve(out.size() + raster.RowBytes() * raster.height);
        for (size_t y = 0; y < raster.height; ++y)
        {
            const uint8_t* row = raster.Row(y);
            if (raster.bits == 8)
                out.insert(out.end(), row, row + samplesPerRow);
            else
                for (size_t i = 0; i < samplesPerRow; ++i)
                {
                    // The raster keeps 16-bit samples low byte first, the file wants the high byte
                    // first: 34 12 in memory is 0x1234 and goes out as 12 34.
                    const uint16_t v = static_cast<uint16_t>(row[2 * i] | row[2 * i + 1] << 8);
                    out.push_back(static_cast<uint8_t>(v >> 8));
                    out.push_back(static_cast<uint8_t>(v & 0xFF));
                }
        }
        return out;
    }
    for (size_t y = 0; y < raster.height; ++y)
    {
        const uint8_t* row = raster.Row(y);
        for (size_t i = 0; i < samplesPerRow; ++i)
        {
            const unsigned v = raster.bits == 8 ? row[i] : static_cast<unsigned>(row[2 * i] | row[2 * i + 1] << 8);
            // The last sample of a row is followed by a line feed instead of a space, so each
            // image row becomes one text line.
            AppendNumber(out, v, i + 1 == samplesPerRow ? '\n' : ' ');
        }
    }
    return out;
}

ImagePtr DecodePnm(ByteView file)
{
    if (file.size() < 2 || file[0] != 'P' || file[1] < '2' || file[1] > '6' || file[1] == '4')
        Corrupt(kName, "it does not start with P2, P3, P5 or P6.");
    const char kind = static_cast<char>(file[1]);
    const bool binary = kind == '5' || kind == '6';
    const unsigned channels = kind == '3' || kind == '6' ? 3 : 1;
    PnmReader reader(file);
    const uint64_t width = reader.Number("width");
    const uint64_t height = reader.Number("height");
    const uint64_t maxValue = reader.Number("maximum value");
    if (maxValue == 0 || maxValue > 65535)
        Corrupt(kName, "the maximum value " + std::to_string(maxValue) + " is outside 1..65535.");
    const unsigned bits = maxValue > 255 ? 16 : 8;
    // Checked before width and height are multiplied below and before the image is allocated. The
    // last argument is bytes per pixel, for example 3 * 16 / 8 = 6 for 16-bit colour.
    CheckDecodedSize(kName, width, height, channels * bits / 8);
    if (binary)
    {
        reader.EndOfHeader();
        if (reader.Rest().size() < width * height * channels * (bits / 8))
            Corrupt(kName, "the pixel data is truncated.");
    }
    const size_t samples = width * height * channels;
    // Every ASCII sample takes at least a digit and a separator.
    if (!binary && reader.Rest().size() < 2 * samples - 1)
        Corrupt(kName, "the pixel data is truncated.");

    ImagePtr image = MakeImageFromRaster(width, height, channels, bits);
    auto* out = static_cast<uint8_t*>(image->GetData());
    // Takes sample i in file order, whichever form it was read from, and writes 16-bit values low
    // byte first, the same layout EncodePnm reads.
    auto store = [&](size_t i, uint64_t v) {
        if (v > maxValue)
            Corrupt(kName, "a sample exceeds the maximum value.");
        if (bits == 8)
            out[i] = static_cast<uint8_t>(v);
        else
        {
            out[2 * i] = static_cast<uint8_t>(v & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
    };
    if (binary)
    {
        const ByteView data = reader.Rest();
        for (size_t i = 0; i < samples; ++i)
            store(i, bits == 8 ? data[i] : uint64_t{data[2 * i]} << 8 | data[2 * i + 1]);
    }
    else
    {
        for (size_t i = 0; i < samples; ++i)
            store(i, reader.Number("sample"));
    }
    return image;
}

}  // namespace Corvex::internal::files
