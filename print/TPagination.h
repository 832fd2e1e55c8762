// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

/// Where a block goes: its page (from 0), its top on that page and the scale it is drawn at.
struct TPagePlace
{
    int nPage = 0;
    double Top = 0;
    double Scale = 1;

    bool operator==(const TPagePlace&) const = default;
};

/// Puts blocks on pages without ever cutting one across two pages.
class TPagination
{
public:
    /// Places blocks of the given heights one below the other, Gap apart, on pages PageHeight
    /// high; the first page's first block starts at FirstTop (below a heading), every other page's
    /// at 0. A block that does not fit below the last goes to the next page; a block taller than a
    /// whole page goes alone on a page, scaled down to fit it.
    static std::vector<TPagePlace> Place(const std::vector<double>& Heights, double PageHeight, double FirstTop,
                                         double Gap);
    /// How many pages Places fill (at least one: a heading alone still takes a page).
    static int PageCount(const std::vector<TPagePlace>& Places);
};
