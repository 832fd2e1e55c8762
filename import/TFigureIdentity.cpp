// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFigureIdentity.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int SIDE = TFigureSignature::SIDE;
constexpr int CHROMASIDE = TFigureSignature::CHROMASIDE;

} // namespace

TFigureSignature TFigureSignature::Of(const TDecodedImage& Image)
{
    TFigureSignature out;
    const int w = Image.nWidth, h = Image.nHeight;
    if (w <= 0 || h <= 0 || Image.Rgb.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3)
        return out;
    std::vector<float> grey(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = 0.299f * Image.Rgb[3 * i] + 0.587f * Image.Rgb[3 * i + 1] + 0.114f * Image.Rgb[3 * i + 2];
    const auto redness = [&](std::size_t i) { return float(Image.Rgb[3 * i]) - float(Image.Rgb[3 * i + 1]); };
    const auto blueness = [&](std::size_t i) { return float(Image.Rgb[3 * i + 2]) - float(Image.Rgb[3 * i + 1]); };
    // The ground is the brightest the picture gets (a darker print darkens it too); ink is what stands
    // clearly below it. The drawing is the box around the ink.
    std::vector<float> sorted = grey;
    const std::size_t nTop = sorted.size() - 1 - sorted.size() / 100;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(nTop), sorted.end());
    const float fGround = sorted[nTop];
    const float fInk = fGround - 40;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (grey[static_cast<std::size_t>(y) * w + x] < fInk)
            {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return out;
    const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
    out.fAspect = static_cast<float>(cw) / static_cast<float>(ch);
    // Area average of the box into SIDE x SIDE cells, each pixel split among the cells it covers.
    std::array<double, SIDE * SIDE> sum{}, weight{}, red{}, blue{};
    for (int y = y0; y <= y1; ++y)
    {
        const double fy0 = double(y - y0) * SIDE / ch, fy1 = double(y - y0 + 1) * SIDE / ch;
        for (int x = x0; x <= x1; ++x)
        {
            const double fx0 = double(x - x0) * SIDE / cw, fx1 = double(x - x0 + 1) * SIDE / cw;
            const std::size_t nAt = static_cast<std::size_t>(y) * w + x;
            const double v = grey[nAt], r = redness(nAt), b = blueness(nAt);
            for (int cy = static_cast<int>(fy0); cy < SIDE && cy < fy1; ++cy)
            {
                const double oy = std::min<double>(fy1, cy + 1) - std::max<double>(fy0, cy);
                for (int cx = static_cast<int>(fx0); cx < SIDE && cx < fx1; ++cx)
                {
                    const double a = oy * (std::min<double>(fx1, cx + 1) - std::max<double>(fx0, cx));
                    const std::size_t nCell = static_cast<std::size_t>(cy) * SIDE + cx;
                    sum[nCell] += a * v;
                    red[nCell] += a * r;
                    blue[nCell] += a * b;
                    weight[nCell] += a;
                }
            }
        }
    }
    double fMean = 0;
    for (std::size_t i = 0; i < sum.size(); ++i)
    {
        out.Cells[i] = static_cast<float>(weight[i] > 0 ? sum[i] / weight[i] : fGround);
        fMean += out.Cells[i];
    }
    fMean /= sum.size();
    double fVar = 0;
    for (const float c : out.Cells)
        fVar += (c - fMean) * (c - fMean);
    const double fSpread = std::sqrt(fVar / sum.size());
    if (fSpread < 1e-3)
        return out;
    for (float& c : out.Cells)
        c = static_cast<float>((c - fMean) / fSpread);
    out.bBlank = false;
    // The colours, coarser: a red sign and a blue one of the same shape are two signs. Measured
    // against the ground's brightness, so that a darker print keeps them.
    for (int by = 0; by < CHROMASIDE; ++by)
        for (int bx = 0; bx < CHROMASIDE; ++bx)
        {
            double r = 0, b = 0, a = 0;
            constexpr int STEP = SIDE / CHROMASIDE;
            for (int y = 0; y < STEP; ++y)
                for (int x = 0; x < STEP; ++x)
                {
                    const std::size_t nCell = static_cast<std::size_t>(by * STEP + y) * SIDE + bx * STEP + x;
                    r += red[nCell];
                    b += blue[nCell];
                    a += weight[nCell];
                }
            const double fScale = a > 0 && fGround > 1 ? a * fGround : 1;
            out.Chroma[static_cast<std::size_t>(2 * (by * CHROMASIDE + bx))] = static_cast<float>(r / fScale);
            out.Chroma[static_cast<std::size_t>(2 * (by * CHROMASIDE + bx) + 1)] = static_cast<float>(b / fScale);
        }
    // Coarse shape: 8 x 8 blocks above or below the mean.
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 8; ++bx)
        {
            double s = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    s += out.Cells[static_cast<std::size_t>(by * 4 + y) * SIDE + bx * 4 + x];
            if (s > 0)
                out.nHash |= uint64_t(1) << (by * 8 + bx);
        }
    return out;
}

TFigureSignature TFigureSignature::OfJpeg(std::string_view Jpeg)
{
    try
    {
        return Of(DecodeJpeg(reinterpret_cast<const uint8_t*>(Jpeg.data()), Jpeg.size()));
    }
    catch (const EInvalidGraphic&)
    {
        return {};
    }
}

double TFigureSignature::Distance(const TFigureSignature& A, const TFigureSignature& B)
{
    if (A.bBlank || B.bBlank)
        return A.bBlank && B.bBlank ? 0 : 2;
    // Redrawing spreads small differences thinly, along every edge; another sign differs a lot in
    // one place (its mark). So the measure is the largest difference over any 3 x 3 cells.
    std::array<float, SIDE * SIDE> diff{};
    for (std::size_t i = 0; i < A.Cells.size(); ++i)
        diff[i] = std::fabs(A.Cells[i] - B.Cells[i]);
    double fWorst = 0;
    for (int y = 1; y + 1 < SIDE; ++y)
        for (int x = 1; x + 1 < SIDE; ++x)
        {
            double s = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    s += diff[static_cast<std::size_t>(y + dy) * SIDE + x + dx];
            fWorst = std::max(fWorst, s / 9);
        }
    double fChroma = 0;
    for (std::size_t i = 0; i < A.Chroma.size(); ++i)
        fChroma = std::max<double>(fChroma, std::fabs(A.Chroma[i] - B.Chroma[i]));
    return fWorst + 2 * fChroma;
}

bool TFigureSignature::Same(const TFigureSignature& A, const TFigureSignature& B)
{
    // A drawing stretched another way is another drawing, whatever its cells say.
    if (!A.bBlank && !B.bBlank && std::fabs(std::log(A.fAspect / B.fAspect)) > 0.12)
        return false;
    return Distance(A, B) < SAMEBELOW;
}
