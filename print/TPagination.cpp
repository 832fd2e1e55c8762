// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TPagination.h"

#include <algorithm>

std::vector<TPagePlace> TPagination::Place(const std::vector<double>& Heights, double PageHeight, double FirstTop,
                                           double Gap, const std::vector<double>& Slack)
{
    std::vector<TPagePlace> places;
    places.reserve(Heights.size());
    int nPage = 0;
    double y = FirstTop; // where the last block ended, or the heading did
    bool bEmptyPage = true;
    for (const double height : Heights)
    {
        double top = bEmptyPage ? y : y + Gap;
        // Only the top of a fresh page takes whatever comes: anywhere else a block that does not fit moves on.
        if (top > 0 && top + height > PageHeight)
        {
            ++nPage;
            top = 0;
        }
        const double scale = height > PageHeight ? PageHeight / height : 1.0;
        places.push_back({nPage, top, scale});
        y = top + height * scale;
        bEmptyPage = false;
    }
    if (Slack.size() != Heights.size() || places.size() < 2)
        return places;
    // A lone last block: the blocks of the page before, with it, squeezed alike when that is enough.
    const std::size_t nLast = places.size() - 1;
    const int nBefore = places[nLast].nPage - 1;
    if (nBefore < 0 || places[nLast - 1].nPage != nBefore || places[nLast].Scale < 1)
        return places;
    std::size_t nFirst = nLast - 1;
    while (nFirst > 0 && places[nFirst - 1].nPage == nBefore)
        --nFirst;
    double needed = nBefore == 0 ? FirstTop : 0, slack = 0;
    for (std::size_t i = nFirst; i <= nLast; ++i)
    {
        if (places[i].Scale < 1)
            return places;
        needed += Heights[i] + (i > nFirst ? Gap : 0);
        slack += std::max(0.0, std::min(Slack[i], Heights[i]));
    }
    if (needed - slack > PageHeight)
        return places;
    const double share = needed > PageHeight ? (needed - PageHeight) / slack : 0;
    double top = nBefore == 0 ? FirstTop : 0;
    for (std::size_t i = nFirst; i <= nLast; ++i)
    {
        const double squeeze = std::max(0.0, std::min(Slack[i], Heights[i])) * share;
        places[i] = {nBefore, top, 1, squeeze};
        top += Heights[i] - squeeze + Gap;
    }
    return places;
}

int TPagination::PageCount(const std::vector<TPagePlace>& Places)
{
    return Places.empty() ? 1 : Places.back().nPage + 1;
}
