// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifWriter.h"

namespace
{

void Put16(std::string& Out, int n)
{
    Out += static_cast<char>(n & 0xFF);
    Out += static_cast<char>((n >> 8) & 0xFF);
}

} // namespace

std::string EncodeGif(const std::vector<uint8_t>& Indices, int nWidth, int nHeight, const std::vector<uint8_t>& Palette,
                      std::optional<uint8_t> Transparent)
{
    // A palette of 128 entries and codes of 8 bits, each pixel its own code; a clear code every
    // 100 pixels keeps the decoder's table from growing to 9-bit codes. Valid, if not small.
    constexpr int MINCODESIZE = 7, CLEAR = 128, END = 129, NCOLOURS = 128;
    std::string out = "GIF89a";
    Put16(out, nWidth);
    Put16(out, nHeight);
    out += static_cast<char>(0xF6); // global table of 128 entries, 8 bits of colour
    out += '\0';
    out += '\0';
    for (int i = 0; i < NCOLOURS * 3; ++i)
        out +=
            static_cast<char>(static_cast<std::size_t>(i) < Palette.size() ? Palette[static_cast<std::size_t>(i)] : 0);
    if (Transparent)
    {
        out += "\x21\xF9\x04\x01";
        out += std::string(2, '\0');
        out += static_cast<char>(*Transparent);
        out += '\0';
    }
    out += '\x2C';
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, nWidth);
    Put16(out, nHeight);
    out += '\0';
    out += static_cast<char>(MINCODESIZE);
    std::string codes;
    codes += static_cast<char>(CLEAR);
    for (std::size_t i = 0; i < Indices.size(); ++i)
    {
        if (i > 0 && i % 100 == 0)
            codes += static_cast<char>(CLEAR);
        codes += static_cast<char>(Indices[i] & 0x7F);
    }
    codes += static_cast<char>(END);
    for (std::size_t i = 0; i < codes.size(); i += 255)
    {
        const std::string block = codes.substr(i, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    out += '\x3B';
    return out;
}
