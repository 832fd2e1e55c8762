// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

/// Where a block goes: its page (from 0), its top on that page, the scale it is drawn at and how
/// much of its blank room (its slack) it gives up there.
struct TPagePlace
{
    int nPage = 0;
    double Top = 0;
    double Scale = 1;
    double Squeeze = 0;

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
    /// Slack, when given, is the blank room of each block that may be given up: a block that would
    /// stand alone on the last page joins the page before when giving up the same share of every
    /// slack on that page makes room for it.
    static std::vector<TPagePlace> Place(const std::vector<double>& Heights, double PageHeight, double FirstTop,
                                         double Gap, const std::vector<double>& Slack = {});
    /// How many pages Places fill (at least one: a heading alone still takes a page).
    static int PageCount(const std::vector<TPagePlace>& Places);
};
