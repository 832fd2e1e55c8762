// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PdfText.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{

// Runs poppler's command line tools on a PDF and turns what they print into counts, texts and word
// positions that tests can compare. Tool finds the program, RunChild runs it, and the calling
// function parses its standard output; PdfFooters works on the result of PdfWords instead. A tool
// that exits with an error fails the running test, but parsing still goes on; PdfPageCount alone
// answers -1.
std::string Tool(const std::string& Name)
{
    for (const char* szDir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (std::filesystem::exists(std::string(szDir) + Name))
            return szDir + Name;
    // The failure is not fatal: the bare name still goes back, and the caller's own check of the
    // run decides what follows.
    ADD_FAILURE() << Name << " is missing: install poppler-utils (scripts/deps)";
    return Name;
}

} // namespace

// A blank is added only after a character that is not one, so leading blanks vanish and a run
// shrinks to one: a, newline, tab, b becomes "a b".
std::string Squeezed(const std::string& Text)
{
    std::string out;
    for (const char c : Text)
    {
        const bool bBlank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!bBlank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

int PdfPageCount(const std::filesystem::path& Pdf)
{
    const TChildResult r = RunChild(Tool("pdfinfo"), {Pdf.string()});
    const std::size_t nAt = r.Out.find("\nPages:");
    if (r.nExit != 0 || nAt == std::string::npos)
        return -1;
    // The pattern, 7 characters with its newline, matches only at the start of a line; atoi skips
    // the padding before the number.
    return std::atoi(r.Out.c_str() + nAt + 7);
}

std::vector<std::string> PdfPageTexts(const std::filesystem::path& Pdf)
{
    const TChildResult r = RunChild(Tool("pdftotext"), {"-raw", "-enc", "UTF-8", Pdf.string(), "-"});
    EXPECT_EQ(r.nExit, 0) << r.Err;
    std::vector<std::string> pages;
    std::size_t nStart = 0;
    // pdftotext ends every page with a form feed.
    for (std::size_t nEnd = r.Out.find('\f'); nEnd != std::string::npos; nEnd = r.Out.find('\f', nStart))
    {
        pages.push_back(Squeezed(r.Out.substr(nStart, nEnd - nStart)));
        nStart = nEnd + 1;
    }
    return pages;
}

std::vector<int> PdfImagesPerPage(const std::filesystem::path& Pdf, int nPages)
{
    const TChildResult r = RunChild(Tool("pdfimages"), {"-list", Pdf.string()});
    EXPECT_EQ(r.nExit, 0) << r.Err;
    // PdfPageCount may hand in -1; without the clamp the cast to an unsigned size would make it
    // huge.
    std::vector<int> counts(static_cast<std::size_t>(std::max(nPages, 0)), 0);
    std::istringstream lines(r.Out);
    std::string line;
    std::getline(lines, line); // the heading
    std::getline(lines, line); // its rule
    while (std::getline(lines, line))
    {
        const int nPage = std::atoi(line.c_str());
        if (nPage >= 1 && nPage <= nPages)
            ++counts[static_cast<std::size_t>(nPage - 1)];
        else
            ADD_FAILURE() << "a picture on page " << nPage << " of " << nPages;
    }
    return counts;
}

namespace
{

// A word of pdftotext's XHTML as the text it is.
std::string Unescaped(std::string Text)
{
    // The ampersand comes last: "&amp;lt;" must end as the text "&lt;", and decoding it first
    // would turn that into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [szEntity, szText] : entities)
        for (std::size_t nAt = Text.find(szEntity); nAt != std::string::npos; nAt = Text.find(szEntity, nAt + 1))
            Text.replace(nAt, std::strlen(szEntity), szText);
    return Text;
}

} // namespace

std::vector<std::vector<TPdfWord>> PdfWords(const std::filesystem::path& Pdf)
{
    const TChildResult r = RunChild(Tool("pdftotext"), {"-bbox", "-enc", "UTF-8", Pdf.string(), "-"});
    EXPECT_EQ(r.nExit, 0) << r.Err;
    std::vector<std::vector<TPdfWord>> pages;
    std::istringstream lines(r.Out);
    std::string line;
    const auto attribute = [](const std::string& Line, const char* szName)
    {
        // The blank in front keeps a longer name with the same ending from matching. The 3 added
        // below covers that blank, the equals sign and the quote. A missing attribute reads as 0.
        const std::size_t nAt = Line.find(std::string(" ") + szName + "=\"");
        return nAt == std::string::npos ? 0.0 : std::atof(Line.c_str() + nAt + std::strlen(szName) + 3);
    };
    while (std::getline(lines, line))
    {
        if (line.find("<page ") != std::string::npos)
            pages.emplace_back();
        else if (const std::size_t nAt = line.find("<word "); nAt != std::string::npos && !pages.empty())
        {
            const std::size_t nText = line.find('>', nAt) + 1;
            pages.back().push_back({attribute(line, "xMin"), attribute(line, "yMin"), attribute(line, "xMax"),
                                    attribute(line, "yMax"),
                                    Unescaped(line.substr(nText, line.find("</word>") - nText))});
        }
    }
    return pages;
}

std::vector<TPdfFooterCheck> PdfFooters(const std::filesystem::path& Pdf)
{
    std::vector<std::vector<TPdfWord>> pages = PdfWords(Pdf);
    std::vector<TPdfFooterCheck> checks;
    for (const std::vector<TPdfWord>& words : pages)
    {
        TPdfFooterCheck check;
        double footerTop = 0;
        for (const TPdfWord& word : words)
            footerTop = std::max(footerTop, word.yMin);
        // The footer's line: words whose top lies within a point of the lowest top.
        footerTop -= 1;
        for (const TPdfWord& word : words)
        {
            // With a lowest top of 800 the limit is 799: a word from 799.5 down joins the footer,
            // one from 790 to 803 intrudes, and one that ends at 799 does not.
            if (word.yMin >= footerTop)
                check.Footer += (check.Footer.empty() ? "" : " ") + word.Text;
            else if (word.yMax > footerTop && check.bBodyAbove)
            {
                check.bBodyAbove = false;
                check.Intruder = word.Text;
            }
        }
        // A page without words still gets an entry, with an empty footer and bBodyAbove true, so
        // indexes match the pages.
        checks.push_back(check);
    }
    return checks;
}
