#include "JpegDecoder.h"

#include "Exceptions.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace
{

// libjpeg's default error handler calls exit(); ours jumps back to the decoder with the
// library's message, so a bad picture costs an exception, never the program.
struct TErrorManager
{
    jpeg_error_mgr Base;
    std::jmp_buf JumpBack;
    char szMessage[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->szMessage);
    std::longjmp(err->JumpBack, 1);
}

void SilentMessage(j_common_ptr, int) {}

} // namespace

TDecodedImage DecodeJpeg(const uint8_t* Data, std::size_t Size)
{
    if (Data == nullptr || Size == 0)
        throw EInvalidGraphic("Immagine JPEG vuota");

    jpeg_decompress_struct cinfo{};
    TErrorManager err{};
    cinfo.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = ErrorExit;
    err.Base.emit_message = SilentMessage;

    // Everything that must survive a longjmp lives outside this frame's locals that change
    // after setjmp, or is volatile.
    TDecodedImage* volatile pResult = new TDecodedImage;
    std::vector<uint8_t> RowBuffer;
    if (setjmp(err.JumpBack))
    {
        jpeg_destroy_decompress(&cinfo);
        delete pResult;
        throw EInvalidGraphic(std::string("Immagine JPEG non valida: ") + err.szMessage);
    }

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > JPEGMAXDIMENSION || cinfo.image_height > JPEGMAXDIMENSION)
    {
        std::snprintf(err.szMessage, sizeof err.szMessage, "%ux%u pixel, oltre il limite di %dx%d",
                      cinfo.image_width, cinfo.image_height, JPEGMAXDIMENSION, JPEGMAXDIMENSION);
        std::longjmp(err.JumpBack, 1);
    }
    // CMYK and YCCK come out as CMYK (Adobe files store it inverted) and are converted below;
    // every other colour space is converted to RGB by the library.
    const bool bCmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = bCmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);

    const int nWidth = static_cast<int>(cinfo.output_width);
    const int nHeight = static_cast<int>(cinfo.output_height);
    const int nComponents = cinfo.output_components;
    pResult->nWidth = nWidth;
    pResult->nHeight = nHeight;
    pResult->Rgb.resize(static_cast<size_t>(nWidth) * nHeight * 3);
    RowBuffer.resize(static_cast<size_t>(nWidth) * nComponents);

    while (cinfo.output_scanline < cinfo.output_height)
    {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW row = RowBuffer.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        uint8_t* out = pResult->Rgb.data() + static_cast<size_t>(y) * nWidth * 3;
        if (bCmyk)
        {
            const bool bInverted = cinfo.saw_Adobe_marker;
            for (int x = 0; x < nWidth; ++x)
            {
                int c = RowBuffer[x * 4], m = RowBuffer[x * 4 + 1], ye = RowBuffer[x * 4 + 2], k = RowBuffer[x * 4 + 3];
                if (!bInverted)
                {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                out[x * 3] = static_cast<uint8_t>(c * k / 255);
                out[x * 3 + 1] = static_cast<uint8_t>(m * k / 255);
                out[x * 3 + 2] = static_cast<uint8_t>(ye * k / 255);
            }
        }
        else
        {
            std::copy(RowBuffer.begin(), RowBuffer.begin() + static_cast<long>(nWidth) * 3, out);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    TDecodedImage result = std::move(*pResult);
    delete pResult;
    return result;
}
