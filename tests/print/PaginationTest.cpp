// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks on pages: none cut across two, a heading's room kept on the first, a block taller than a
// page alone and shrunk.
#include "print/TPagination.h"

#include <gtest/gtest.h>

namespace
{

struct TCase
{
    const char* szWhat;
    std::vector<double> Heights;
    double FirstTop;
    std::vector<TPagePlace> Expected;
};

} // namespace

TEST(Pagination, BlocksGoWholeOntoPagesOfHundred)
{
    // Pages 100 high, blocks 5 apart.
    const TCase cases[] = {
        {"nothing", {}, 20, {}},
        {"fits below the heading", {30, 30}, 20, {{0, 20, 1}, {0, 55, 1}}},
        {"exactly fills the page", {40, 35}, 20, {{0, 20, 1}, {0, 65, 1}}},
        {"one unit too many goes over", {40, 36}, 20, {{0, 20, 1}, {1, 0, 1}}},
        {"a page's height fits an empty page", {100, 100}, 0, {{0, 0, 1}, {1, 0, 1}}},
        {"the heading leaves too little room", {90}, 20, {{1, 0, 1}}},
        {"taller than a page: alone and shrunk", {10, 200, 10}, 0, {{0, 0, 1}, {1, 0, 0.5}, {2, 0, 1}}},
        {"taller than a page right below the heading", {400}, 20, {{1, 0, 0.25}}},
    };
    for (const TCase& c : cases)
    {
        const std::vector<TPagePlace> places = TPagination::Place(c.Heights, 100, c.FirstTop, 5);
        EXPECT_TRUE(places == c.Expected) << c.szWhat;
        EXPECT_EQ(TPagination::PageCount(places), c.Expected.empty() ? 1 : c.Expected.back().nPage + 1) << c.szWhat;
    }
}
