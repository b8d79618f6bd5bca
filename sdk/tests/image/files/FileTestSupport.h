/*
 * Generates repeatable pixel data, wraps it as images and helps tests compare what comes back from
 * a codec. PatternImage feeds PatternBytes into Image::Create, ScratchDir supplies paths that
 * vanish with the object, and ReadAll loads a saved file into memory. For comparison, Pixels
 * strips row padding so that images with different strides can be matched byte for byte, and Psnr
 * measures closeness where a lossy codec rules out equality.
 */
#pragma once

// Images with known content and scratch files for the image-file tests.

#include "Corvex/Image.h"
#include "image/PixelFormatTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace Corvex::testing
{

// A scene with gradients, edges and fine texture, so codecs cannot cheat.
inline std::vector<uint8_t> PatternBytes(size_t width, size_t height, PixelFormatEnums format, unsigned seed = 1)
{
    const auto& info = internal::GetPixelFormatInfo(format);
    const size_t size = internal::RowBytes(info, width) * height;
    std::vector<uint8_t> bytes(size);
    // Two-byte samples need components above 8 bits and pixels that fill whole 16-bit units: a
    // 48-bit RGB pixel qualifies, while a packed 12-bit mono pixel doesn't and is filled as plain
    // bytes.
    const unsigned sampleBytes = info.bitsPerComponent > 8 && info.bitsPerPixel % 16 == 0 ? 2 : 1;
    const size_t samplesPerRow = internal::RowBytes(info, width) / sampleBytes;
    // Keeps values inside the significant bits, for example at most 4095 for 12-bit components
    // held in two bytes.
    const uint32_t maxValue = sampleBytes == 2 ? (1u << info.bitsPerComponent) - 1 : 255;
    for (size_t y = 0; y < height; ++y)
        for (size_t i = 0; i < samplesPerRow; ++i)
        {
            const size_t x = i / std::max<size_t>(1, info.channels);
            // Lies between 0.05 and 0.95, so adding the edge term of 0.05 still doesn't go beyond
            // 1.0.
            const double smooth = 0.5 + 0.25 * std::sin(x * 0.11 + seed) +
                                  0.2 * std::cos(y * 0.07 + i % std::max<size_t>(1, info.channels));
            // Checkerboard of 16-pixel squares: x=16, y=0 sums to 1 and is brightened, while x=16,
            // y=16 sums to 2 and isn't.
            const double edge = (x / 16 + y / 16) % 2 ? 0.05 : 0.0;
            const auto v = static_cast<uint32_t>(std::clamp(smooth + edge, 0.0, 1.0) * maxValue);
            if (sampleBytes == 2)
            {
                const auto s = static_cast<uint16_t>(v);
                std::memcpy(bytes.data() + (y * samplesPerRow + i) * 2, &s, 2);
            }
            else
                bytes[y * samplesPerRow + i] = static_cast<uint8_t>(v);
        }
    return bytes;
}

inline ImagePtr PatternImage(size_t width, size_t height, PixelFormatEnums format, unsigned seed = 1)
{
    auto bytes = PatternBytes(width, height, format, seed);
    return Image::Create(width, height, 0, 0, format, bytes.data(), PAYLOAD_TYPE_IMAGE, bytes.size());
}

// The pixel rows of an image without padding.
inline std::vector<uint8_t> Pixels(const ImagePtr& image)
{
    const auto& info = internal::GetPixelFormatInfo(image->GetPixelFormat());
    const size_t rowBytes = internal::RowBytes(info, image->GetWidth());
    std::vector<uint8_t> out(rowBytes * image->GetHeight());
    const auto* data = static_cast<const uint8_t*>(image->GetData());
    for (size_t y = 0; y < image->GetHeight(); ++y)
        std::memcpy(out.data() + y * rowBytes, data + y * image->GetStride(), rowBytes);
    return out;
}

// Peak signal-to-noise ratio of two equally long 8-bit sample sequences.
inline double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / double(a.size());
    // Identical input would divide by zero, so 99 stands for a perfect match; a mean squared error
    // of 1 gives about 48.1 dB.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

class ScratchDir
{
public:
    ScratchDir()
    {
        const auto base = std::filesystem::temp_directory_path();
        for (unsigned i = 0;; ++i)
        {
            m_path = base / ("corvex_files_" + std::to_string(::getpid()) + "_" + std::to_string(i));
            // Returns false when the directory already exists, so the next index is tried; other
            // failures throw and end the loop.
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~ScratchDir() { std::filesystem::remove_all(m_path); }
    // A copy would delete the directory while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace Corvex::testing
