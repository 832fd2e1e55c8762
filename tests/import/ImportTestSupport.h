// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/TQuestionImport.h"

#include <filesystem>
#include <string>

// What the tests of whole imports share.

/// A file's bytes, "" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& Path);

/// Writes Bytes as the whole file.
void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes);

/// The message of the Exception an import with Options throws, or "(no error)".
std::string ErrorOf(const TImportOptions& Options);

/// Makes the QGuiApplication an SVG figure needs for its text, once for the test program.
void NeedGuiApplication();

/// An SVG drawing of our own, nWidth x nHeight: a red right half on a transparent ground, a word,
/// and Extra before its end.
std::string DrawnSvg(int nWidth, int nHeight, const std::string& Extra = "");
