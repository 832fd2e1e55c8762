// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Reads a PDF back with poppler's tools (poppler-utils), as any reader of the file would.

/// Each page's text in the order it was written (pdftotext -raw), runs of blanks and line
/// breaks made one blank. Fails the test when the file cannot be read.
std::vector<std::string> PdfPageTexts(const std::filesystem::path& Pdf);
/// The pages that pdfinfo counts; -1 when it cannot read the file.
int PdfPageCount(const std::filesystem::path& Pdf);
/// How many pictures each page holds (pdfimages -list), indexed from page 1 at [0].
std::vector<int> PdfImagesPerPage(const std::filesystem::path& Pdf, int nPages);
/// Where a page's text stands, from the top of the page (pdftotext -bbox): for each page its words'
/// last line, the footer, as text, and whether every other word ends above it.
struct TPdfFooterCheck
{
    std::string Footer; // the words of the page's lowest line, blank-separated
    bool bBodyAbove = true;
    std::string Intruder; // the first word that reaches into the footer's line or below it
};
std::vector<TPdfFooterCheck> PdfFooters(const std::filesystem::path& Pdf);
/// A word of a page where it stands, in points from the page's top left corner (pdftotext -bbox).
struct TPdfWord
{
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string Text;
};
/// Each page's words, in the order they were written.
std::vector<std::vector<TPdfWord>> PdfWords(const std::filesystem::path& Pdf);
/// Text with runs of blanks and line breaks made one blank, trimmed.
std::string Squeezed(const std::string& Text);
