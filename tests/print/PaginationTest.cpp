// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks on pages: none cut across two, a heading's room kept on the first, a block taller than a
// page alone and shrunk.
#include "print/TPagination.h"

#include <gtest/gtest.h>

namespace
{

// Checks TPagination::Place with tables of block heights and the places expected for them, each
// row carrying a text that names it in a failure. The first test covers plain placing, shrinking
// and the page count, and compares places exactly. The second passes the slack of each block as
// well and compares page, top and squeeze one by one. Pages count from 0, and FirstTop is where
// blocks start on page 0; later pages start at 0.
struct TCase
{
    const char* szWhat;
    std::vector<double> Heights;
    double FirstTop;
    std::vector<TPagePlace> Expected;
};

} // namespace

// The limit is inclusive: from 20, a block of 40 ends at 60, the gap leads to 65, and 35 more ends
// at exactly 100, while 36 would end at 101 and opens page 1. A block of 200 is scaled by 100 /
// 200 = 0.5; one of 90 that merely lacks room under the heading moves on unshrunk.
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
        // A document without blocks still counts one page.
        EXPECT_EQ(TPagination::PageCount(places), c.Expected.empty() ? 1 : c.Expected.back().nPage + 1) << c.szWhat;
    }
}

// In the first case 10 + 30 + 30 + 30 fills the page and the last block needs 20 more: shared by
// four blocks that is 5 each, so tops fall at 10, 35, 60 and 85. Slack of 2 each frees only 8, too
// little. On the later page 50 + 45 + 20 is 15 over, again 5 for each of three.
TEST(Pagination, ALoneLastBlockJoinsThePageBeforeWhenItsSlackMakesRoom)
{
    // Pages 100 high, no gaps, a heading of 10; each block may give up Slack of its height.
    const struct
    {
        const char* szWhat;
        std::vector<double> Heights;
        std::vector<double> Slack;
        std::vector<TPagePlace> Expected;
    } cases[] = {
        {"squeezed alike onto the first page",
         {30, 30, 30, 20},
         {10, 10, 10, 10},
         {{0, 10, 1, 5}, {0, 35, 1, 5}, {0, 60, 1, 5}, {0, 85, 1, 5}}},
        {"too little slack: it stays alone", {30, 30, 30, 20}, {2, 2, 2, 2}, {{0, 10}, {0, 40}, {0, 70}, {1, 0}}},
        {"not alone: nothing moves", {45, 45, 30, 30}, {20, 20, 20, 20}, {{0, 10}, {0, 55}, {1, 0}, {1, 30}}},
        {"no slack given: nothing moves", {30, 30, 30, 20}, {}, {{0, 10}, {0, 40}, {0, 70}, {1, 0}}},
        {"onto a later page, which has no heading",
         {50, 50, 45, 20},
         {10, 10, 10, 10},
         {{0, 10}, {1, 0, 1, 5}, {1, 45, 1, 5}, {1, 85, 1, 5}}},
    };
    for (const auto& c : cases)
    {
        const std::vector<TPagePlace> places = TPagination::Place(c.Heights, 100, 10, 0, c.Slack);
        // Ends the test on a different count, as the loop below indexes both lists with one i.
        ASSERT_EQ(places.size(), c.Expected.size()) << c.szWhat;
        for (std::size_t i = 0; i < places.size(); ++i)
        {
            EXPECT_EQ(places[i].nPage, c.Expected[i].nPage) << c.szWhat << " block " << i;
            EXPECT_NEAR(places[i].Top, c.Expected[i].Top, 1e-9) << c.szWhat << " block " << i;
            EXPECT_NEAR(places[i].Squeeze, c.Expected[i].Squeeze, 1e-9) << c.szWhat << " block " << i;
        }
    }
}
