// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/core/JpegDecoder.h"

#include <string_view>

/// The figures that Qt decodes for the import: GIF through Qt Gui's own reader, SVG through Qt Svg.
namespace TQtFigures
{

/// The bytes start like a GIF ("GIF87a", "GIF89a").
bool IsGif(std::string_view Bytes);
/// The bytes are XML whose first element is <svg> (after a declaration, comments, a doctype).
bool IsSvg(std::string_view Bytes);

/// The first frame of a GIF on white. Throws EInvalidGraphic, in Italian, for a GIF that does not
/// decode or is larger than JPEGMAXDIMENSION.
TDecodedImage DecodeGif(std::string_view Bytes);

/// An SVG drawn on white at the largest size that fits nMaxWidth x nMaxHeight with its proportions.
/// A figure that refers to anything outside itself (an href other than "#id" or a "data:" URI) is
/// refused, so that a list cannot pull another file into a bank through its figure. Text in the
/// drawing needs a QGuiApplication; without one the SVG is refused. Throws EInvalidGraphic.
TDecodedImage DecodeSvg(std::string_view Bytes, int nMaxWidth, int nMaxHeight);

} // namespace TQtFigures
