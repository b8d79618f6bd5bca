// Test-only command line around the image-file code, for the independent-
// reader tests and the save benchmark:
//   corvex_image_tool save <ext> <width> <height> <pixel format> <in.raw> <out> [key=value...]
//   corvex_image_tool load <file> <out.raw>        prints "<width> <height> <pixel format>"
//   corvex_image_tool bench <ext> <width> <height> <pixel format> <in.raw> <out> <repeats> [key=value...]
//                                                   prints the mean milliseconds per save
// Settings: quality=N progressive=0|1 level=N interlaced=0|1 binary=0|1 indexed=0|1 compression=NAME.
// <ext> names the format as a file extension would (png, jpg, tif, ...).

#include "Corvex/Image.h"
#include "image/PixelFormatTable.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace Corvex;

namespace
{

// Collects the arguments from index first onward into a map. When a key is repeated the last value
// wins, and keys that Save doesn't look up for the chosen format have no effect.
std::map<std::string, std::string> Settings(int argc, char** argv, int first)
{
    std::map<std::string, std::string> settings;
    for (int i = first; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("expected key=value, got " + arg);
        // Splits at the first equals sign, so a value may itself contain one: "a=b=c" gives key
        // "a" and value "b=c".
        settings[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
    return settings;
}

// A missing key gives the fallback, but a value that isn't a number makes stoul throw, which main
// reports as an argument error.
unsigned Number(const std::map<std::string, std::string>& s, const char* key, unsigned fallback)
{
    const auto it = s.find(key);
    return it == s.end() ? fallback : static_cast<unsigned>(std::stoul(it->second));
}

TIFFOption::CompressionMethod Compression(const std::string& name)
{
    static const std::map<std::string, TIFFOption::CompressionMethod> methods = {
        {"none", TIFFOption::NONE},
        {"packbits", TIFFOption::PACKBITS},
        {"deflate", TIFFOption::DEFLATE},
        {"adobe_deflate", TIFFOption::ADOBE_DEFLATE},
        {"ccittfax3", TIFFOption::CCITTFAX3},
        {"ccittfax4", TIFFOption::CCITTFAX4},
        {"lzw", TIFFOption::LZW},
        {"jpeg", TIFFOption::JPEG}};
    // Names must match in lower case; at() throws for an unknown one, so a typo ends the run
    // instead of silently choosing another method.
    return methods.at(name);
}

// Maps the extension to one option type, overrides only the settings that were given, and lets
// that type select the matching Save overload. The extension argument decides the format here, not
// the ending of path.
void Save(IImage& image, const std::string& ext, const std::string& path, const std::map<std::string, std::string>& s)
{
    if (ext == "png")
    {
        PNGOption o;
        // The option's own default serves as the fallback, so leaving out the setting keeps what
        // the library would use.
        o.compressionLevel = Number(s, "level", o.compressionLevel);
        o.interlaced = Number(s, "interlaced", 0) != 0;
        image.Save(path.c_str(), o);
    }
    else if (ext == "jpg" || ext == "jpeg")
    {
        JPEGOption o;
        o.quality = Number(s, "quality", o.quality);
        o.progressive = Number(s, "progressive", 0) != 0;
        image.Save(path.c_str(), o);
    }
    else if (ext == "jp2" || ext == "j2k")
    {
        JPG2Option o;
        o.quality = Number(s, "quality", o.quality);
        image.Save(path.c_str(), o);
    }
    else if (ext == "tif" || ext == "tiff")
    {
        TIFFOption o;
        // Tested first because at() would throw for a missing key; without the setting the option
        // keeps its default compression.
        if (s.count("compression"))
            o.compression = Compression(s.at("compression"));
        image.Save(path.c_str(), o);
    }
    else if (ext == "bmp")
    {
        BMPOption o;
        o.indexedColor_8bit = Number(s, "indexed", 0) != 0;
        image.Save(path.c_str(), o);
    }
    else if (ext == "pgm" || ext == "ppm")
    {
        PGMOption pgm;
        PPMOption ppm;
        // One setting drives both objects, of which only the one matching ext is used below.
        // Binary is the fallback, so ASCII output needs binary=0.
        pgm.binaryFile = ppm.binaryFile = Number(s, "binary", 1) != 0;
        if (ext == "pgm")
            image.Save(path.c_str(), pgm);
        else
            image.Save(path.c_str(), ppm);
    }
    else if (ext == "cvxi")
    {
        SIOption o;
        image.Save(path.c_str(), o);
    }
    else if (ext == "raw")
        image.Save(path.c_str(), RAW);
    else
        throw std::runtime_error("unknown format " + ext);
}

// Relies on save and bench placing width, height, pixel format and input path at the same
// positions, 3 to 6. The caller must have checked the argument count first.
ImagePtr ImageFromRaw(char** argv)
{
    const size_t width = std::stoul(argv[3]), height = std::stoul(argv[4]);
    const auto* info = internal::FindPixelFormatByName(argv[5]);
    if (info == nullptr)
        throw std::runtime_error(std::string("unknown pixel format ") + argv[5]);
    std::ifstream in(argv[6], std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Passes the number of bytes actually read, not a size computed from width and height.
    return Image::Create(width, height, 0, 0, info->format, bytes.data(), PAYLOAD_TYPE_IMAGE, bytes.size());
}

}  // namespace

int main(int argc, char** argv)
{
    try
    {
        // With no arguments the command is empty, matches no branch and falls through to the usage
        // message.
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "save" && argc >= 8)
        {
            ImagePtr image = ImageFromRaw(argv);
            // Positions up to 7 are fixed for save, so settings start at 8; bench has the repeat
            // count there and starts at 9.
            Save(*image.get(), argv[2], argv[7], Settings(argc, argv, 8));
            return 0;
        }
        if (command == "bench" && argc >= 9)
        {
            ImagePtr image = ImageFromRaw(argv);
            const int repeats = std::stoi(argv[8]);
            // Parsed once before the clock starts, so splitting the arguments isn't part of the
            // measured time.
            const auto settings = Settings(argc, argv, 9);
            // Takes first-use costs out of the measurement; this save isn't counted in repeats.
            Save(*image.get(), argv[2], argv[7], settings);  // warm-up
            // A steady clock can't jump when the system time is adjusted during the run.
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < repeats; ++i)
                Save(*image.get(), argv[2], argv[7], settings);
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            // The mean covers the whole Save call, including option setup and file output: 50 ms
            // over 10 repeats prints 5.000.
            std::printf("%.3f\n", elapsed.count() / repeats);
            return 0;
        }
        if (command == "load" && argc == 4)
        {
            ImagePtr image = Image::Load(argv[2]);
            const auto& info = internal::GetPixelFormatInfo(image->GetPixelFormat());
            const size_t rowBytes = internal::RowBytes(info, image->GetWidth());
            std::ofstream out(argv[3], std::ios::binary);
            // Steps through the source by stride but writes only rowBytes, so the raw output has
            // no row padding and can be fed back to save.
            for (size_t y = 0; y < image->GetHeight(); ++y)
                out.write(static_cast<const char*>(image->GetData()) + y * image->GetStride(),
                          static_cast<std::streamsize>(rowBytes));
            std::printf("%zu %zu %s\n", image->GetWidth(), image->GetHeight(), std::string(info.name).c_str());
            return 0;
        }
        std::fprintf(stderr, "usage: corvex_image_tool save|load|bench ... (see the source)\n");
        return 2;
    }
    catch (const Exception& e)
    {
        // Library failures exit with 1, so a calling script can tell them from usage and argument
        // errors, which exit with 2.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 2;
    }
}
