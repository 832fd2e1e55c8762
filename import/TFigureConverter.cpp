// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFigureConverter.h"

#include "TQtFigures.h"

#include "bank/commdefs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/JpegSource.h"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Quality from high to low: the first that fits the record's picture field wins.
constexpr int QUALITYSTEPS[] = {90, 80, 70, 60, 50, 40, 30, 20, 10};

// Owns libpng's simplified-read state, so that an exception thrown between beginning and finishing
// a read still frees it. The version must be set before libpng is called, as it refuses an image
// without it.
struct TPngImage
{
    // Zeroed first: png_image_free looks at the opaque pointer inside, and a null one tells it
    // there is nothing to free.
    png_image Image{};
    TPngImage() { Image.version = PNG_IMAGE_VERSION; }
    ~TPngImage() { png_image_free(&Image); }
};

// For each target pixel, the source pixels it covers and how much of each.
struct TSpan
{
    // Weights[k] belongs to source pixel nFirst + k, and the weights of a span add up to about 1.
    int nFirst = 0;
    std::vector<float> Weights;
};

// Divides nFrom source pixels among nTo targets by overlap; nTo must be positive. From 5 to 2 the
// scale is 2.5: target 0 starts at pixel 0 with weights 0.4, 0.4, 0.2, and target 1 starts at
// pixel 2 with 0.2, 0.4, 0.4. The middle pixel is shared by both.
std::vector<TSpan> Spans(int nFrom, int nTo)
{
    std::vector<TSpan> spans(static_cast<std::size_t>(nTo));
    const double scale = static_cast<double>(nFrom) / nTo;
    for (int x = 0; x < nTo; ++x)
    {
        const double begin = x * scale, end = (x + 1) * scale;
        TSpan& span = spans[static_cast<std::size_t>(x)];
        span.nFirst = static_cast<int>(begin);
        // The test against nFrom matters for the last target: if rounding puts end a hair above
        // nFrom, the loop would otherwise add a pixel past the edge.
        for (int s = span.nFirst; s < nFrom && s < end; ++s)
        {
            const double cover = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            span.Weights.push_back(static_cast<float>(cover / scale));
        }
    }
    return spans;
}

// ---- PNG: compressed data past the picture's end -------------------------------------------

uint32_t BigEndian32(const char* p)
{
    // Read as unsigned, since a plain char may be signed and a byte from 0x80 up would then spread
    // its sign over the higher bits. The caller guarantees four readable bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

void PutBigEndian32(std::string& Out, uint32_t n)
{
    const char bytes[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    Out.append(bytes, 4);
}

// Type and Data are views into the PNG's bytes, which must outlive the chunk. nStart allows
// copying the chunk whole: 4 bytes of length, 4 of type, the data and 4 of CRC.
struct TPngChunk
{
    std::size_t nStart = 0; // the length field
    std::string_view Type, Data;
};

// The chunks up to IEND, or up to where they stop making sense (libpng judges the rest).
std::vector<TPngChunk> PngChunks(std::string_view Bytes)
{
    std::vector<TPngChunk> chunks;
    std::size_t nPos = 8;
    // The first chunk follows the 8-byte signature. Twelve bytes are the least a chunk takes, with
    // no data at all.
    while (nPos + 12 <= Bytes.size())
    {
        const uint32_t nLength = BigEndian32(Bytes.data() + nPos);
        // The loop condition keeps this subtraction from going below zero, and comparing against
        // what is left avoids a sum that a huge length could overflow.
        if (nLength > Bytes.size() - nPos - 12)
            break;
        chunks.push_back({nPos, Bytes.substr(nPos + 4, 4), Bytes.substr(nPos + 8, nLength)});
        nPos += 12 + nLength;
        if (chunks.back().Type == "IEND")
            break;
    }
    return chunks;
}

// The bytes of filtered rows the picture's header promises: each row's filter byte and its pixels,
// pass by pass for an interlaced picture. 0 for a header that libpng will refuse anyway.
uint64_t PngRawSize(std::string_view Header)
{
    if (Header.size() != 13)
        return 0;
    const uint32_t nWidth = BigEndian32(Header.data()), nHeight = BigEndian32(Header.data() + 4);
    const unsigned nDepth = static_cast<unsigned char>(Header[8]), nType = static_cast<unsigned char>(Header[9]);
    const bool bInterlaced = Header[12] != 0;
    const unsigned nChannels = nType == 0 ? 1 : nType == 2 ? 3 : nType == 3 ? 1 : nType == 4 ? 2 : nType == 6 ? 4 : 0;
    // Bounding both sides and the depth here keeps the products below far within 64 bits. Zero
    // also tells PngCutAtImageEnd to leave the file alone.
    if (nChannels == 0 || nWidth == 0 || nHeight == 0 || nWidth > JPEGMAXDIMENSION || nHeight > JPEGMAXDIMENSION ||
        nDepth == 0 || nDepth > 16)
        return 0;
    const uint64_t nBitsPerPixel = uint64_t{nChannels} * nDepth;
    // Pixels are packed to whole bytes per row, plus one filter byte. Ten RGB pixels of 8 bits by
    // 4 rows give 4 * (1 + 30) = 124 bytes; three 1-bit grey pixels take 2 bytes a row.
    auto rows = [&](uint64_t nColumns, uint64_t nRows)
    { return nColumns == 0 || nRows == 0 ? 0 : nRows * (1 + (nColumns * nBitsPerPixel + 7) / 8); };
    if (!bInterlaced)
        return rows(nWidth, nHeight);
    uint64_t nTotal = 0;
    // Small pictures leave some passes without columns or rows, and these must add nothing, not
    // even filter bytes. At 1 x 1 just the first pass counts.
    for (int pass = 0; pass < 7; ++pass)
        nTotal += rows(PNG_PASS_COLS(nWidth, pass), PNG_PASS_ROWS(nHeight, pass));
    return nTotal;
}

// Inflates the picture's data, keeping (when pKept) at most nLimit bytes; stops once more than
// nLimit come out. Returns how many came out, up to nLimit + 1; 0 when zlib refuses the data
// (libpng then says why).
uint64_t InflatePngData(const std::vector<std::string_view>& Data, uint64_t nLimit, std::string* pKept,
                        const TFigureConverter::TKeepGoing& KeepGoing)
{
    // Zeroed because inflateInit reads the allocator and input fields; null allocators select
    // zlib's own.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return 0;
    std::vector<unsigned char> buffer(1 << 20);
    uint64_t nOut = 0;
    int nResult = Z_OK;
    // The chunks' data form one zlib stream cut at arbitrary points, so a single inflate state
    // runs through them in order.
    for (std::size_t k = 0; k < Data.size() && nResult == Z_OK && nOut <= nLimit; ++k)
    {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data[k].data()));
        stream.avail_in = static_cast<uInt>(Data[k].size());
        while (stream.avail_in > 0 && nResult == Z_OK && nOut <= nLimit)
        {
            // The same buffer is reused for each call, so counting without pKept takes constant
            // memory however much comes out.
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            nResult = inflate(&stream, Z_NO_FLUSH);
            const uint64_t nNew = buffer.size() - stream.avail_out;
            // The last buffer may reach beyond the limit; just the part up to nLimit is appended.
            if (pKept && nOut < nLimit)
                pKept->append(reinterpret_cast<const char*>(buffer.data()),
                              static_cast<std::size_t>(std::min(nNew, nLimit - nOut)));
            nOut += nNew;
            if (nResult == Z_BUF_ERROR && nNew > 0)
                nResult = Z_OK;
            if (KeepGoing && !KeepGoing())
            {
                // z_stream has no destructor, so its state is released by hand before the
                // exception leaves.
                inflateEnd(&stream);
                throw TConversionCancelled();
            }
        }
    }
    inflateEnd(&stream);
    // The output can overshoot by almost a buffer, so it is clamped to one past the limit. With a
    // limit of 124, a result of 124 means the data fits and 125 means there is more. Data that
    // merely stops early is no error here.
    return nResult == Z_OK || nResult == Z_STREAM_END ? std::min(nOut, nLimit + 1) : 0;
}

// A PNG whose compressed data goes on past the picture's last row (a few kilobytes can inflate to
// gigabytes) comes back with the data cut at the picture's end, stored uncompressed; any other
// comes back as it is. libpng would otherwise inflate everything to check the end.
std::string PngCutAtImageEnd(std::string_view Bytes, const TFigureConverter::TKeepGoing& KeepGoing)
{
    const std::vector<TPngChunk> chunks = PngChunks(Bytes);
    if (chunks.empty() || chunks.front().Type != "IHDR")
        return std::string(Bytes);
    // The header chunk must come first, as checked above, because the size of the rows is worked
    // out from it.
    const uint64_t nRaw = PngRawSize(chunks.front().Data);
    std::vector<std::string_view> data;
    for (const TPngChunk& chunk : chunks)
        if (chunk.Type == "IDAT")
            data.push_back(chunk.Data);
    // The first run counts without keeping, so an ordinary PNG needs no buffer for its rows.
    // Refused data returns 0, which also passes this test and leaves the message to libpng.
    if (nRaw == 0 || data.empty() || InflatePngData(data, nRaw, nullptr, KeepGoing) <= nRaw)
        return std::string(Bytes);

    std::string raw;
    raw.reserve(static_cast<std::size_t>(nRaw));
    // The second run reads the same data and keeps exactly nRaw bytes, since the count above
    // showed that more come out.
    InflatePngData(data, nRaw, &raw, KeepGoing);
    uLongf nPacked = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(nPacked, '\0');
    // Level 0 stores the rows but still writes a complete zlib stream, with a checksum matching
    // the shortened data. nPacked enters as the room available and returns as the size used.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &nPacked, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_NO_COMPRESSION) != Z_OK)
        return std::string(Bytes);
    packed.resize(nPacked);

    std::string out(Bytes.substr(0, 8));
    bool bDataWritten = false;
    for (const TPngChunk& chunk : chunks)
    {
        if (chunk.Type != "IDAT")
        {
            // Other chunks are copied with their own CRC: the palette and transparency are needed
            // to read the pixels.
            out.append(Bytes.substr(chunk.nStart, 12 + chunk.Data.size()));
            continue;
        }
        // One new chunk, standing where the first IDAT stood, replaces them all.
        if (bDataWritten)
            continue;
        bDataWritten = true;
        PutBigEndian32(out, static_cast<uint32_t>(packed.size()));
        // The PNG length field counts the data alone, while the CRC covers type and data. Hence
        // the position is taken after the length is written, and 4 is added to the size below.
        const std::size_t nTypeAt = out.size();
        out += "IDAT";
        out += packed;
        PutBigEndian32(
            out, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.data() + nTypeAt),
                                             static_cast<uInt>(4 + packed.size()))));
    }
    return out;
}

// ---- JPEG: libjpeg's own interface, for a scan limit and a cancel inside the decoding ----------

enum class TJpegStop
{
    None,
    Error,
    TooManyScans,
    Cancelled
};

// Extends libjpeg's error manager. Base must stay the first member: libjpeg hands back a pointer
// to it, which the callbacks cast to this type. The object belongs to DecodeJpegBounded, so the
// message is still readable once the decoding frame is gone.
struct TJpegError
{
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    TJpegStop Stop;
    char szMessage[JMSG_LENGTH_MAX];
};

// Carries the caller's question into libjpeg's progress callback; Base comes first for the same
// cast as in TJpegError.
struct TJpegMonitor
{
    jpeg_progress_mgr Base;
    const TFigureConverter::TKeepGoing* pKeepGoing;
};

// Jumps back to the setjmp in DecodeJpegFrame, so it may run only while that frame is active. The
// reason is stored beforehand, as the jump itself carries nothing but 1.
[[noreturn]] void JpegStop(j_common_ptr pInfo, TJpegStop Stop)
{
    auto* pError = reinterpret_cast<TJpegError*>(pInfo->err);
    pError->Stop = Stop;
    std::longjmp(pError->Jump, 1);
}

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the failing state is still there to describe.
[[noreturn]] void JpegErrorExit(j_common_ptr pInfo)
{
    (*pInfo->err->format_message)(pInfo, reinterpret_cast<TJpegError*>(pInfo->err)->szMessage);
    JpegStop(pInfo, TJpegStop::Error);
}

// Replaces libjpeg's warnings and traces, which would go to standard error. Data that runs out is
// reported through bEnded instead.
void JpegSilent(j_common_ptr, int) {}

void JpegMonitor(j_common_ptr pInfo)
{
    auto* pDecompress = reinterpret_cast<j_decompress_ptr>(pInfo);
    // A hundredth scan still passes and the next one stops. Testing in the callback ends the work
    // during the decoding, not after all scans have been read.
    if (pDecompress->input_scan_number > TFigureConverter::MAXJPEGSCANS)
        JpegStop(pInfo, TJpegStop::TooManyScans);
    const auto* pMonitor = reinterpret_cast<TJpegMonitor*>(pInfo->progress);
    bool bGoOn = true;
    // An exception must not travel through libjpeg's C frames, so one thrown by the caller's
    // function is turned into a cancel.
    try
    {
        bGoOn = !*pMonitor->pKeepGoing || (*pMonitor->pKeepGoing)();
    }
    catch (...)
    {
        bGoOn = false;
    }
    // The jump is made after the try block: leaving a catch handler by longjmp would skip the end
    // of the exception's handling.
    if (!bGoOn)
        JpegStop(pInfo, TJpegStop::Cancelled);
}

// Decodes into *pImage. Only plain data in this frame: longjmp skips destructors. Returns how it
// stopped; bEnded tells that the data ran out before the picture did.
TJpegStop DecodeJpegFrame(const unsigned char* pData, std::size_t nSize, const TFigureConverter::TKeepGoing* pKeepGoing,
                          TDecodedImage* pImage, std::vector<uint8_t>* pCmyk, bool* pbEnded, bool* pbAdobe,
                          TJpegError* pError)
{
    jpeg_decompress_struct info;
    TJpegEndSource source;
    TJpegMonitor monitor;
    info.err = jpeg_std_error(&pError->Base);
    pError->Base.error_exit = JpegErrorExit;
    pError->Base.emit_message = JpegSilent;
    pError->Stop = TJpegStop::None;
    pError->szMessage[0] = '\0';
    // Returns 0 when the jump point is set and 1 when JpegStop comes back here. It must be armed
    // before the first libjpeg call, because any of them may end in JpegErrorExit.
    if (setjmp(pError->Jump) != 0)
    {
        *pbEnded = source.bEnded;
        jpeg_destroy_decompress(&info);
        return pError->Stop;
    }
    jpeg_create_decompress(&info);
    UseJpegEndSource(&info, source, pData, nSize);
    monitor.Base.progress_monitor = JpegMonitor;
    monitor.pKeepGoing = pKeepGoing;
    info.progress = &monitor.Base;
    jpeg_read_header(&info, TRUE);
    // Checked between header and start, before libjpeg and the vector below allocate memory
    // according to these sizes.
    if (info.image_width > JPEGMAXDIMENSION || info.image_height > JPEGMAXDIMENSION)
    {
        std::snprintf(pError->szMessage, sizeof pError->szMessage,
                      "Immagine JPEG non valida: %ux%u pixel, oltre il limite di %dx%d", info.image_width,
                      info.image_height, JPEGMAXDIMENSION, JPEGMAXDIMENSION);
        jpeg_destroy_decompress(&info);
        return TJpegStop::Error;
    }
    const bool bCmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but offers no way from CMYK to RGB. Those pictures therefore
    // leave in four channels and DecodeJpegBounded converts them.
    info.out_color_space = bCmyk ? JCS_CMYK : JCS_RGB;
    *pbAdobe = info.saw_Adobe_marker;
    jpeg_start_decompress(&info);
    pImage->nWidth = static_cast<int>(info.output_width);
    pImage->nHeight = static_cast<int>(info.output_height);
    // Both vectors belong to the caller, so a jump out of the decoding leaves their destructors to
    // run there as usual.
    std::vector<uint8_t>& pixels = bCmyk ? *pCmyk : pImage->Rgb;
    // The components follow the chosen output space: ten pixels take 30 bytes as RGB and 40 as
    // CMYK.
    const std::size_t nRow =
        static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components);
    pixels.resize(nRow * info.output_height);
    while (info.output_scanline < info.output_height)
    {
        // jpeg_read_scanlines advances output_scanline, so the target row is worked out anew each
        // turn.
        JSAMPROW row = pixels.data() + nRow * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    *pbEnded = source.bEnded;
    jpeg_destroy_decompress(&info);
    return TJpegStop::None;
}

} // namespace

TFigureConverter::TFigureConverter() : m_hCompressor(tjInitCompress())
{
    // A throwing constructor means the destructor does not run; with a null handle there is
    // nothing to release.
    if (!m_hCompressor)
        throw Exception("impossibile preparare il codificatore JPEG");
}

TFigureConverter::~TFigureConverter()
{
    tjDestroy(m_hCompressor);
}

TDecodedImage TFigureConverter::DecodePng(std::string_view Source, const TKeepGoing& KeepGoing)
{
    // This copy must live until the reading is finished: libpng keeps a pointer to the bytes and
    // takes no copy.
    const std::string cut = PngCutAtImageEnd(Source, KeepGoing);
    const std::string_view Bytes = cut;
    TPngImage png;
    if (!png_image_begin_read_from_memory(&png.Image, Bytes.data(), Bytes.size()))
        throw EInvalidGraphic(std::string("PNG non leggibile (") + png.Image.message + ")");
    // The size is known from the header alone, so an oversized picture is refused before its
    // pixels are allocated.
    if (png.Image.width > JPEGMAXDIMENSION || png.Image.height > JPEGMAXDIMENSION)
        throw EInvalidGraphic("figura di " + std::to_string(png.Image.width) + " x " +
                              std::to_string(png.Image.height) + " pixel, al più " + std::to_string(JPEGMAXDIMENSION) +
                              " per lato");
    // Asking for RGB without alpha makes libpng compose a transparent picture on the background.
    png.Image.format = PNG_FORMAT_RGB;
    TDecodedImage out;
    out.nWidth = static_cast<int>(png.Image.width);
    out.nHeight = static_cast<int>(png.Image.height);
    // The macro depends on the format, which must be set before it. RGB takes 3 bytes a pixel: 200
    // x 150 needs 90000.
    out.Rgb.resize(PNG_IMAGE_SIZE(png.Image));
    png_color white{255, 255, 255};
    // A row stride of 0 means rows without padding, the layout FitInto and Encode expect. No
    // colour map is given because the format is not a mapped one.
    if (!png_image_finish_read(&png.Image, &white, out.Rgb.data(), 0, nullptr))
        throw EInvalidGraphic(std::string("PNG non leggibile (") + png.Image.message + ")");
    return out;
}

TDecodedImage TFigureConverter::FitInto(const TDecodedImage& Image, int nMaxWidth, int nMaxHeight)
{
    if (Image.nWidth <= nMaxWidth && Image.nHeight <= nMaxHeight)
        return Image;
    // The larger of the two reductions decides, so that the whole picture fits.
    int nWidth = nMaxWidth, nHeight = nMaxHeight;
    // Cross products compare the two ratios without fractions. For 800 x 300 into 200 x 150,
    // 120000 >= 60000, so the width becomes 200 and the height (60000 + 400) / 800 = 75. The added
    // half rounds to nearest, and the lower bound of 1 saves very flat pictures: 3000 x 2 would
    // get height 0.
    if (static_cast<int64_t>(Image.nWidth) * nMaxHeight >= static_cast<int64_t>(Image.nHeight) * nMaxWidth)
        nHeight = std::max(
            1, static_cast<int>((static_cast<int64_t>(Image.nHeight) * nMaxWidth + Image.nWidth / 2) / Image.nWidth));
    else
        nWidth = std::max(
            1, static_cast<int>((static_cast<int64_t>(Image.nWidth) * nMaxHeight + Image.nHeight / 2) / Image.nHeight));

    // Columns first, then rows.
    const std::vector<TSpan> columns = Spans(Image.nWidth, nWidth), rows = Spans(Image.nHeight, nHeight);
    // Holds the new width at the old height. Floats keep the fractions, so rounding happens once,
    // after the rows.
    std::vector<float> narrow(static_cast<std::size_t>(nWidth) * Image.nHeight * 3);
    for (int y = 0; y < Image.nHeight; ++y)
    {
        const uint8_t* pSource = &Image.Rgb[static_cast<std::size_t>(y) * Image.nWidth * 3];
        float* pTarget = &narrow[static_cast<std::size_t>(y) * nWidth * 3];
        for (int x = 0; x < nWidth; ++x)
        {
            const TSpan& span = columns[static_cast<std::size_t>(x)];
            float sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < span.Weights.size(); ++k)
                for (int c = 0; c < 3; ++c)
                    sum[c] += span.Weights[k] * pSource[(span.nFirst + static_cast<int>(k)) * 3 + c];
            for (int c = 0; c < 3; ++c)
                pTarget[x * 3 + c] = sum[c];
        }
    }
    TDecodedImage out;
    out.nWidth = nWidth;
    out.nHeight = nHeight;
    out.Rgb.resize(static_cast<std::size_t>(nWidth) * nHeight * 3);
    const std::size_t nRowFloats = static_cast<std::size_t>(nWidth) * 3;
    for (int y = 0; y < nHeight; ++y)
    {
        const TSpan& span = rows[static_cast<std::size_t>(y)];
        uint8_t* pTarget = &out.Rgb[static_cast<std::size_t>(y) * nRowFloats];
        // Colour channels need no separate handling here: the same channel of the same column lies
        // nRowFloats further on in the next row.
        for (std::size_t i = 0; i < nRowFloats; ++i)
        {
            float sum = 0;
            for (std::size_t k = 0; k < span.Weights.size(); ++k)
                sum += span.Weights[k] * narrow[(static_cast<std::size_t>(span.nFirst) + k) * nRowFloats + i];
            // Adding a half makes the truncating cast round: 127.6 becomes 128. White comes to
            // 255.5, which the clamp brings back to 255.
            pTarget[i] = static_cast<uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

std::string TFigureConverter::Encode(const TDecodedImage& Image, std::size_t nMaxBytes)
{
    // Each attempt starts from the pixels, not from the previous JPEG, so losses do not add up.
    for (const int nQuality : QUALITYSTEPS)
    {
        // A null pointer asks TurboJPEG to allocate the output, so its size need not be guessed.
        unsigned char* pJpeg = nullptr;
        unsigned long nSize = 0;
        const int nResult = tjCompress2(m_hCompressor, Image.Rgb.data(), Image.nWidth, 0, Image.nHeight, TJPF_RGB,
                                        &pJpeg, &nSize, TJSAMP_420, nQuality, 0);
        // Takes the buffer before the result is examined, so it is freed on success, on failure
        // and before the next quality is tried.
        std::unique_ptr<unsigned char, void (*)(unsigned char*)> buffer(pJpeg, tjFree);
        if (nResult != 0)
            throw EInvalidGraphic(std::string("codifica JPEG non riuscita (") + tjGetErrorStr2(m_hCompressor) + ")");
        // A JPEG of exactly nMaxBytes is accepted. The returned string is a copy, made before the
        // buffer is freed.
        if (nSize <= nMaxBytes)
            return std::string(reinterpret_cast<const char*>(pJpeg), nSize);
    }
    throw EInvalidGraphic("la figura non entra in " + std::to_string(nMaxBytes) + " byte nemmeno alla qualità minima");
}

TDecodedImage TFigureConverter::DecodeJpegBounded(std::string_view Bytes, const TKeepGoing& KeepGoing)
{
    TDecodedImage image;
    // Filled for CMYK and YCCK pictures alone; while it is empty, the RGB pixels are already in
    // image.
    std::vector<uint8_t> cmyk;
    bool bEnded = false, bAdobe = false;
    TJpegError error;
    const TJpegStop stop = DecodeJpegFrame(reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size(),
                                           &KeepGoing, &image, &cmyk, &bEnded, &bAdobe, &error);
    // All exceptions are thrown here, after DecodeJpegFrame has returned and released libjpeg's
    // state. A cancel has a type of its own so that it is not taken for a bad picture.
    if (stop == TJpegStop::Cancelled)
        throw TConversionCancelled();
    if (stop == TJpegStop::TooManyScans)
        throw EInvalidGraphic("Immagine JPEG con pi\u00F9 di " + std::to_string(MAXJPEGSCANS) +
                              " scansioni: troppe per una figura");
    if (stop == TJpegStop::Error)
        throw EInvalidGraphic(std::string(error.szMessage[0] == 'I' ? "" : "Immagine JPEG non valida: ") +
                              error.szMessage);
    // A figure must be whole: data that ends before the picture does leaves grey where it stops.
    if (bEnded)
        throw EInvalidGraphic("Immagine JPEG troncata: i dati finiscono prima della fine dell'immagine");
    // Needs the Adobe marker seen in the header to interpret the four channels, which is why
    // DecodeJpegFrame hands it out.
    if (!cmyk.empty())
        CmykToRgb(cmyk, bAdobe, image.Rgb);
    return image;
}

std::string TFigureConverter::Convert(std::string_view Bytes, const TKeepGoing& KeepGoing)
{
    // KeepGoing reaches the decoding alone; the shrinking and the encoding run to their end once
    // begun.
    return Encode(FitInto(Decode(Bytes, KeepGoing), CARDWIDTH, CARDHEIGHT), DBMAXIMAGESIZE);
}

TFigureConverter::TFigure TFigureConverter::ConvertLarge(std::string_view Bytes, const TKeepGoing& KeepGoing)
{
    const TDecodedImage image = FitInto(Decode(Bytes, KeepGoing), MAXWIDTH, MAXHEIGHT);
    // The sizes are those after shrinking, so they match the encoded JPEG and not the source.
    return {Encode(image, MAXFIGUREBYTES), image.nWidth, image.nHeight};
}

TDecodedImage TFigureConverter::Decode(std::string_view Bytes, const TKeepGoing& KeepGoing)
{
    TDecodedImage image;
    // The leading bytes choose the decoder, and the first match wins. Input shorter than a
    // signature simply does not match it.
    if (Bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8))
        image = DecodePng(Bytes, KeepGoing);
    else if (Bytes.substr(0, 2) == "\xFF\xD8")
    {
        try
        {
            image = DecodeJpegBounded(Bytes, KeepGoing);
        }
        catch (const EInvalidGraphic& e)
        {
            // Adds the format's name to the reason. TConversionCancelled is not caught here, so a
            // cancel reaches the caller unchanged.
            throw EInvalidGraphic("JPEG non leggibile (" + e.Message() + ")");
        }
    }
    else if (TQtFigures::IsGif(Bytes))
        image = TQtFigures::DecodeGif(Bytes);
    else if (TQtFigures::IsSvg(Bytes))
        image = TQtFigures::DecodeSvg(Bytes, SVGWIDTH, SVGHEIGHT);
    else
        throw EInvalidGraphic("non è un'immagine PNG, JPEG, GIF o SVG");
    return image;
}
