// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TPagination.h"

#include <algorithm>

std::vector<TPagePlace> TPagination::Place(const std::vector<double>& Heights, double PageHeight, double FirstTop,
                                           double Gap)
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
    return places;
}

int TPagination::PageCount(const std::vector<TPagePlace>& Places)
{
    return Places.empty() ? 1 : Places.back().nPage + 1;
}
