// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TBankFile2.h"
#include "platform/core/JpegDecoder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// Thrown by TFigureConverter::Convert when its KeepGoing answered false.
struct TConversionCancelled
{
};

/// Turns a figure (PNG, JPEG, GIF or SVG, told by its bytes) into the picture a record holds: flattened on
/// white, shrunk with its proportions to fit a card's 200 x 150, encoded as a JPEG of at most
/// 16384 bytes.
class TFigureConverter
{
public:
    TFigureConverter();
    ~TFigureConverter();
    TFigureConverter(const TFigureConverter&) = delete;
    TFigureConverter& operator=(const TFigureConverter&) = delete;

    /// Asked now and then during a conversion (each JPEG scan and band of rows, each megabyte of
    /// PNG data); false cancels it.
    using TKeepGoing = std::function<bool()>;

    /// The record's picture bytes. Throws EInvalidGraphic, saying why in Italian, when the bytes
    /// are no decodable PNG, JPEG, GIF or SVG (TQtFigures), an SVG refers outside itself, or the picture is larger than
    /// JPEGMAXDIMENSION, or a JPEG has more than MAXJPEGSCANS scans. Throws TConversionCancelled when KeepGoing says
    /// so.
    std::string Convert(std::string_view Bytes, const TKeepGoing& KeepGoing = {});

    /// A figure as the second format keeps it: shrunk only to fit MAXWIDTH x MAXHEIGHT, a JPEG of at
    /// most MAXFIGUREBYTES. Throws as Convert does.
    struct TFigure
    {
        std::string Jpeg;
        int nWidth = 0, nHeight = 0;
    };
    TFigure ConvertLarge(std::string_view Bytes, const TKeepGoing& KeepGoing = {});
    static constexpr int MAXWIDTH = 400;
    static constexpr int MAXHEIGHT = 300;
    static constexpr std::size_t MAXFIGUREBYTES = TBankFile2::MAXFIGUREBYTES;

    /// Decodes a PNG onto a white background. Compressed data past the picture's last row is not
    /// read. Throws EInvalidGraphic, or TConversionCancelled.
    static TDecodedImage DecodePng(std::string_view Bytes, const TKeepGoing& KeepGoing = {});
    /// Decodes a JPEG as the program's decoder does, scan by scan under KeepGoing and the scan
    /// limit. Throws EInvalidGraphic, or TConversionCancelled.
    static TDecodedImage DecodeJpegBounded(std::string_view Bytes, const TKeepGoing& KeepGoing = {});

    /// A progressive JPEG reworks the whole picture at each scan: a few dozen make a picture
    /// (libjpeg's own progressions use about ten), thousands only a file built to stall a reader.
    static constexpr int MAXJPEGSCANS = 100;
    /// Area-averaged shrinking so that the picture fits nMaxWidth x nMaxHeight; a picture that
    /// already fits comes back as it is.
    static TDecodedImage FitInto(const TDecodedImage& Image, int nMaxWidth, int nMaxHeight);

    static constexpr int CARDWIDTH = 200;
    static constexpr int CARDHEIGHT = 150;
    /// An SVG has no pixels of its own: it is drawn this large, the most a bank keeps of a figure.
    static constexpr int SVGWIDTH = 400;
    static constexpr int SVGHEIGHT = 300;

private:
    std::string Encode(const TDecodedImage& Image, std::size_t nMaxBytes);
    TDecodedImage Decode(std::string_view Bytes, const TKeepGoing& KeepGoing);

    void* m_hCompressor = nullptr; // TurboJPEG's handle
};
