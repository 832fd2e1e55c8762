// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TQtFigures.h"

#include "platform/core/Exceptions.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#ifdef BRIVO_HAVE_SVG
#include <QSvgRenderer>
#endif
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace
{

// Recognises GIF and SVG data by its opening bytes and decodes it to plain RGB pictures on white.
// IsGif and IsSvg only look at the start; the decoders do not call them and throw EInvalidGraphic
// for what they cannot decode. DecodeSvg runs OutsideReference over the XML before Qt's renderer
// gets the bytes. Both decoders end in OnWhite, and nothing is kept between calls.
QByteArray Bytes(std::string_view Data)
{
    return QByteArray(Data.data(), static_cast<qsizetype>(Data.size()));
}

// An RGB picture from any QImage, its transparency laid on white.
TDecodedImage OnWhite(const QImage& Image)
{
    QImage flat(Image.size(), QImage::Format_RGB888);
    // The white must be there before the picture is drawn over it: a half transparent black pixel
    // then comes out mid grey.
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, Image);
    }
    TDecodedImage out;
    out.nWidth = flat.width();
    out.nHeight = flat.height();
    // Widened before multiplying: 40000 x 40000 x 3 does not fit an int.
    out.Rgb.resize(static_cast<std::size_t>(out.nWidth) * static_cast<std::size_t>(out.nHeight) * 3);
    // Copied row by row because QImage pads its lines to 4 bytes: a row 5 pixels wide has 15 bytes
    // of colour in a line of 16, while Rgb has no padding.
    for (int y = 0; y < out.nHeight; ++y)
        std::copy_n(flat.constScanLine(y), static_cast<std::size_t>(out.nWidth) * 3,
                    out.Rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * out.nWidth * 3));
    return out;
}

// Where an SVG names something outside itself: the first such reference, or "" when there is none.
// Qt Svg would open a file an <image> names, and follows <use> and paint servers by href.
QString OutsideReference(const QByteArray& Svg, QString& XmlError)
{
    QXmlStreamReader xml(Svg);
    while (!xml.atEnd())
    {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute& attribute : xml.attributes())
        {
            // The name comes without its prefix, so xlink:href is caught as well as href.
            if (attribute.name() != QLatin1String("href"))
                continue;
            const QString target = attribute.value().toString().trimmed();
            // "#a" and "data:image/png;..." pass, "foto.png" is returned. An empty target is
            // returned as "(vuoto)", since an empty result means that nothing was found.
            if (!target.startsWith(QLatin1Char('#')) && !target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                return target.isEmpty() ? QStringLiteral("(vuoto)") : target;
        }
    }
    if (xml.hasError())
        XmlError = xml.errorString();
    return {};
}

} // namespace

namespace TQtFigures
{

bool IsGif(std::string_view Data)
{
    return Data.substr(0, 6) == "GIF87a" || Data.substr(0, 6) == "GIF89a";
}

bool IsSvg(std::string_view Data)
{
    if (Data.substr(0, 3) == "\xEF\xBB\xBF")
        Data.remove_prefix(3);
    const std::size_t nFirst = Data.find_first_not_of(" \t\r\n");
    if (nFirst == std::string_view::npos || Data[nFirst] != '<')
        return false;
    // Only the first 65536 bytes are parsed; if <svg> comes later than that, the answer is false.
    QXmlStreamReader xml(Bytes(Data.substr(0, std::min<std::size_t>(Data.size(), 1 << 16))));
    // A parse error also ends the loop, so broken XML before the first element gives false.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("svg");
    return false;
}

TDecodedImage DecodeGif(std::string_view Data)
{
    QByteArray bytes = Bytes(Data);
    // QBuffer reads from the array it points to, so bytes has to outlive buffer and reader.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw EInvalidGraphic("GIF non leggibile");
    // Checked before read(), so that an oversized picture is refused without decoding its pixels.
    if (size.width() > JPEGMAXDIMENSION || size.height() > JPEGMAXDIMENSION)
        throw EInvalidGraphic("GIF troppo grande (" + std::to_string(size.width()) + " x " +
                              std::to_string(size.height()) + ")");
    const QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic("GIF non leggibile (" + reader.errorString().toStdString() + ")");
    return OnWhite(image);
}

TDecodedImage DecodeSvg(std::string_view Data, int nMaxWidth, int nMaxHeight)
{
    const QByteArray bytes = Bytes(Data);
    QString xmlError;
    // Has to come before QSvgRenderer, which could already open a named file while loading. The
    // scan stops at an outside reference without setting xmlError, hence the order of the two
    // tests below.
    const QString outside = OutsideReference(bytes, xmlError);
    if (!outside.isEmpty())
        throw EInvalidGraphic("SVG che rimanda a " + outside.left(80).toStdString() +
                              ": una figura non può prendere altro fuori da sé");
    if (!xmlError.isEmpty())
        throw EInvalidGraphic("SVG non leggibile (" + xmlError.toStdString() + ")");
#ifndef BRIVO_HAVE_SVG
    (void)nMaxWidth;
    (void)nMaxHeight;
    throw EInvalidGraphic("SVG: questa Brivola non disegna le figure SVG; convertirle in PNG");
#else
    // Qt lays out an SVG's text with its fonts, which exist only beside an application object.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EInvalidGraphic("SVG: serve l'applicazione grafica per disegnarla");
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        throw EInvalidGraphic("SVG non leggibile");
    QSizeF size = renderer.viewBoxF().size();
    if (size.isEmpty())
        size = renderer.defaultSize();
    // An infinite or NaN size would make the scale and the rounding below meaningless.
    if (size.isEmpty() || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        throw EInvalidGraphic("SVG senza dimensioni");
    // The smaller ratio keeps both sides within bounds, and small drawings are enlarged: 200 x 100
    // in 500 x 400 gives min(2.5, 4) = 2.5, so 500 x 250.
    const double scale = std::min(nMaxWidth / size.width(), nMaxHeight / size.height());
    const int nWidth = std::clamp(static_cast<int>(std::lround(size.width() * scale)), 1, nMaxWidth);
    // A very flat drawing keeps at least one row: 1000 x 1 in 400 x 400 has scale 0.4, and its
    // height of 0.4 rounds to 0 and is raised to 1.
    const int nHeight = std::clamp(static_cast<int>(std::lround(size.height() * scale)), 1, nMaxHeight);
    QImage image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, which would show wherever the drawing leaves gaps.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, nWidth, nHeight));
    }
    return OnWhite(image);
#endif
}

} // namespace TQtFigures
