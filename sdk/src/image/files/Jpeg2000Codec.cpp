// JPEG 2000 through OpenJPEG, in memory: the JP2 container, or a bare J2K
// codestream. JPG2Option::quality 100 is lossless (reversible 5/3 wavelet);
// 1..99 is the irreversible 9/7 wavelet at a compression ratio of
// 100 / quality. Decoder warnings (a truncated codestream decodes partly)
// count as errors.

#include "Internal.h"
#include "image/files/Codecs.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Corvex::internal::files
{
namespace
{

// Converts between a Raster or an image and JPEG 2000 bytes by giving OpenJPEG callbacks that work
// on a MemoryStream instead of a file. Encoding copies interleaved samples into one integer plane
// per component, sets up the encoder and collects what it writes. Decoding picks the format from
// the first bytes, reads the header, checks layout and size, and only then decodes the planes and
// interleaves them into a new image. The same MemoryStream also gathers the library's messages, so
// it must outlive the codec and the stream that point to it.
constexpr const char* kName = "JPEG 2000";

// Serves one direction at a time: writing selects whether the callbacks work on the growing
// written buffer or on the borrowed readable view. The position is shared by reads, writes, skips
// and seeks.
struct MemoryStream
{
    Bytes written;
    // A view only: the caller's file bytes must stay alive until decoding ends.
    ByteView readable;
    bool writing = false;
    uint64_t position = 0;
    std::string error;
    std::string warning;

    uint64_t Size() const { return writing ? written.size() : readable.size(); }
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // OpenJPEG expects -1, not 0, at the end of the data. The test also keeps the subtraction
    // below from wrapping.
    if (s->position >= s->Size())
        return static_cast<OPJ_SIZE_T>(-1);
    const uint64_t count = std::min<uint64_t>(size, s->Size() - s->position);
    std::memcpy(buffer, (s->writing ? s->written.data() : s->readable.data()) + s->position, count);
    s->position += count;
    return count;
}

OPJ_SIZE_T StreamWrite(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // An exception must not travel through the C library's frames, so a failed allocation becomes
    // the callback's error value.
    try
    {
        // Grows only when the write passes the end. After a seek back, bytes are overwritten in
        // place: 4 bytes at position 10 of a 100-byte buffer leave it at 100. A gap left by an
        // earlier skip or seek is filled with zeros.
        if (s->position + size > s->written.size())
            s->written.resize(s->position + size);
    }
    catch (...)
    {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    std::memcpy(s->written.data() + s->position, buffer, size);
    s->position += size;
    return size;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // A backward skip may reach the start but not pass it.
    if (count < 0 && static_cast<uint64_t>(-count) > s->position)
        return -1;
    // A negative count wraps in unsigned arithmetic and so subtracts: position 10 with count -4
    // gives 6.
    const uint64_t target = s->position + count;
    // Reading stops at the end and reports the distance really covered: with 100 bytes, position
    // 90 and count 20, the result is 10. When writing, the position may pass the end, and the next
    // write fills the gap.
    if (!s->writing && target > s->Size())
    {
        const OPJ_OFF_T skipped = static_cast<OPJ_OFF_T>(s->Size() - s->position);
        s->position = s->Size();
        return skipped;
    }
    s->position = target;
    return count;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // Seeking exactly to the end is allowed when reading; the next read then reports the end of
    // the data.
    if (offset < 0 || (!s->writing && static_cast<uint64_t>(offset) > s->Size()))
        return OPJ_FALSE;
    s->position = static_cast<uint64_t>(offset);
    return OPJ_TRUE;
}

void OnError(const char* message, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // The first message is kept and later ones do not replace it. The trailing newlines are cut
    // because the text becomes part of an error message.
    if (s->error.empty())
        s->error = message;
    while (!s->error.empty() && (s->error.back() == '\n'))
        s->error.pop_back();
}

// Nothing is raised here, since this runs inside the library. The text is stored and
// DecodeJpeg2000 turns it into an error once decoding has finished.
void OnWarning(const char* message, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (s->warning.empty())
        s->warning = message;
    while (!s->warning.empty() && (s->warning.back() == '\n'))
        s->warning.pop_back();
}

void OnInfo(const char*, void*) {}

// These deleters let unique_ptr release library objects with the matching destroy function, also
// when an error leaves the function early.
struct CodecDeleter
{
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter
{
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using OpjImage = std::unique_ptr<opj_image_t, ImageDeleter>;

// Builds a stream with a 64 KiB buffer (1 << 16 bytes) over the given memory. All four callbacks
// are set for both directions; the input flag decides how the library uses them.
Stream MakeStream(MemoryStream& memory, bool input)
{
    Stream stream(opj_stream_create(1u << 16, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        Fail(CORVEX_ERR_OUT_OF_MEMORY, "JPEG 2000: cannot create a stream.");
    opj_stream_set_read_function(stream.get(), StreamRead);
    opj_stream_set_write_function(stream.get(), StreamWrite);
    opj_stream_set_skip_function(stream.get(), StreamSkip);
    opj_stream_set_seek_function(stream.get(), StreamSeek);
    // The null free function leaves ownership with the caller, so memory has to outlive the
    // stream.
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    // The library needs the total length to know how much input remains, so readable must be
    // filled in before this call.
    if (input)
        opj_stream_set_user_data_length(stream.get(), memory.Size());
    return stream;
}

// Called right after the codec is created, so that messages from setup are caught as well.
void InstallHandlers(opj_codec_t* codec, MemoryStream& memory)
{
    opj_set_error_handler(codec, OnError, &memory);
    opj_set_warning_handler(codec, OnWarning, &memory);
    opj_set_info_handler(codec, OnInfo, &memory);
}

}  // namespace

Bytes EncodeJpeg2000(const Raster& raster, const JPG2Option& option, bool codestream)
{
    if (option.quality < 1 || option.quality > 100)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "JPEG 2000 quality " + std::to_string(option.quality) + " is outside 1..100 (100 is lossless).");
    if (raster.width > 0x7FFFFFFF || raster.height > 0x7FFFFFFF)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "JPEG 2000: the image is too large.");
    const auto width = static_cast<OPJ_UINT32>(raster.width);
    const auto height = static_cast<OPJ_UINT32>(raster.height);
    // There are four slots, so raster.channels must not exceed 4.
    opj_image_cmptparm_t components[4]{};
    for (unsigned c = 0; c < raster.channels; ++c)
    {
        components[c].dx = components[c].dy = 1;
        components[c].w = width;
        components[c].h = height;
        components[c].prec = raster.bits;
        components[c].sgnd = 0;
    }
    OpjImage image(
        opj_image_create(raster.channels, components, raster.channels == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image)
        Fail(CORVEX_ERR_OUT_OF_MEMORY, "JPEG 2000: cannot allocate the image.");
    image->x0 = image->y0 = 0;
    image->x1 = width;
    image->y1 = height;
    // Marks the fourth component as opacity, so readers do not take it for another colour.
    if (raster.channels == 4)
        image->comps[3].alpha = 1;
    for (size_t y = 0; y < raster.height; ++y)
    {
        const uint8_t* row = raster.Row(y);
        for (size_t x = 0; x < raster.width; ++x)
            for (unsigned c = 0; c < raster.channels; ++c)
            {
                const size_t i = x * raster.channels + c;
                // The library wants one plane per component, while the raster is interleaved.
                // 16-bit samples are stored low byte first: bytes 0x34, 0x12 become 0x1234.
                image->comps[c].data[y * raster.width + x] =
                    raster.bits == 8 ? row[i] : static_cast<OPJ_INT32>(row[2 * i] | row[2 * i + 1] << 8);
            }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Makes the encoder allocate data by the rates in tcp_rates; without it the ratio below would
    // have no effect.
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = option.quality < 100 ? 1 : 0;
    // Quality 50 gives a ratio of 2 and quality 1 a ratio of 100. At 100 the rate is 0, which sets
    // no limit and, with the reversible wavelet, loses nothing.
    parameters.tcp_rates[0] = option.quality < 100 ? 100.0f / static_cast<float>(option.quality) : 0.0f;
    // The colour transform mixes the first three components, so grey images must go without it.
    parameters.tcp_mct = raster.channels >= 3 ? 1 : 0;
    // Each resolution level halves the image; small images take fewer.
    const size_t smallest = std::min(raster.width, raster.height);
    // Stops when 2^(numresolution - 1) fits the shorter side. For a side of 20, 6 levels need 32
    // and are too many, while 5 need 16 and are kept. One level is the minimum.
    while (parameters.numresolution > 1 && (size_t{1} << (parameters.numresolution - 1)) > smallest)
        --parameters.numresolution;

    MemoryStream memory;
    memory.writing = true;
    Codec codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec)
        Fail(CORVEX_ERR_OUT_OF_MEMORY, "JPEG 2000: cannot create the encoder.");
    InstallHandlers(codec.get(), memory);
    Stream stream = MakeStream(memory, false);
    // The steps must run in this order, and the first failure skips the rest. Ending the
    // compression flushes buffered output, so it counts towards success.
    const bool ok = opj_setup_encoder(codec.get(), &parameters, image.get()) &&
                    opj_start_compress(codec.get(), image.get(), stream.get()) &&
                    opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    if (!ok)
        Fail(CORVEX_ERR_IO, "JPEG 2000: cannot encode the image: " +
                                (memory.error.empty() ? std::string("unknown error") : memory.error));
    // The stream refers to memory, so it goes before the buffer is moved out.
    stream.reset();
    return std::move(memory.written);
}

ImagePtr DecodeJpeg2000(ByteView file)
{
    static constexpr uint8_t kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
    static constexpr uint8_t kJ2kSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
    OPJ_CODEC_FORMAT format;
    if (file.size() >= 12 && std::equal(std::begin(kJp2Signature), std::end(kJp2Signature), file.begin()))
        format = OPJ_CODEC_JP2;
    else if (file.size() >= 4 && std::equal(std::begin(kJ2kSignature), std::end(kJ2kSignature), file.begin()))
        format = OPJ_CODEC_J2K;
    else
        Corrupt(kName, "it starts with neither a JP2 signature nor a J2K codestream marker.");

    MemoryStream memory;
    memory.readable = file;
    Codec codec(opj_create_decompress(format));
    if (!codec)
        Fail(CORVEX_ERR_OUT_OF_MEMORY, "JPEG 2000: cannot create the decoder.");
    InstallHandlers(codec.get(), memory);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        Corrupt(kName, memory.error);
    Stream stream = MakeStream(memory, true);
    opj_image_t* raw = nullptr;
    const bool headerOk = opj_read_header(stream.get(), codec.get(), &raw);
    // Takes ownership before the result is tested, so a partly built image is released on failure
    // too.
    OpjImage decoded(raw);
    if (!headerOk || !decoded)
        Corrupt(kName, memory.error.empty() ? "the header is invalid." : memory.error);

    const unsigned channels = decoded->numcomps;
    if (channels != 1 && channels != 3 && channels != 4)
        Corrupt(kName, std::to_string(channels) + " components are not supported (1, 3 or 4 are).");
    const uint64_t width = decoded->x1 - decoded->x0, height = decoded->y1 - decoded->y0;
    unsigned precision = 0;
    for (unsigned c = 0; c < channels; ++c)
    {
        const auto& comp = decoded->comps[c];
        // The copy loop below reads each plane at full size with unsigned values, so other layouts
        // are refused here.
        if (comp.dx != 1 || comp.dy != 1 || comp.sgnd || comp.prec == 0 || comp.prec > 16)
            Corrupt(kName, "subsampled, signed or deeper than 16-bit components are not supported.");
        precision = std::max(precision, comp.prec);
    }
    const unsigned bits = precision > 8 ? 16 : 8;
    // Runs before opj_decode allocates the planes. The library holds each sample in a 32-bit
    // integer, hence 4 bytes per channel.
    CheckDecodedSize(kName, width, height, channels * 4);
    if (!opj_decode(codec.get(), stream.get(), decoded.get()) || !opj_end_decompress(codec.get(), stream.get()))
        Corrupt(kName, memory.error.empty() ? "the codestream cannot be decoded." : memory.error);
    if (!memory.warning.empty())
        Corrupt(kName, memory.warning);
    // The copy loop indexes the planes by the image's width and height, so a smaller or absent
    // plane would be read out of bounds.
    for (unsigned c = 0; c < channels; ++c)
        if (decoded->comps[c].w != width || decoded->comps[c].h != height || decoded->comps[c].data == nullptr)
            Corrupt(kName, "the components do not cover the image.");

    const unsigned outChannels = channels == 4 && bits == 16 ? 3 : channels;  // no 16-bit RGBA format
    ImagePtr image = MakeImageFromRaster(width, height, outChannels, bits);
    auto* out = static_cast<uint8_t*>(image->GetData());
    const size_t stride = image->GetStride();
    for (size_t y = 0; y < height; ++y)
    {
        uint8_t* o = out + y * stride;
        for (size_t x = 0; x < width; ++x)
            for (unsigned c = 0; c < outChannels; ++c)
            {
                // Lossy decoding can overshoot the range, so values are clamped to the component's
                // own precision: 12 bits gives 0..4095. They are not scaled up to fill 16 bits.
                const auto v = static_cast<uint32_t>(
                    std::clamp<OPJ_INT32>(decoded->comps[c].data[y * width + x], 0, (1 << decoded->comps[c].prec) - 1));
                const size_t i = x * outChannels + c;
                if (bits == 8)
                    o[i] = static_cast<uint8_t>(v);
                else
                {
                    o[2 * i] = static_cast<uint8_t>(v);
                    o[2 * i + 1] = static_cast<uint8_t>(v >> 8);
                }
            }
    }
    return image;
}

}  // namespace Corvex::internal::files
