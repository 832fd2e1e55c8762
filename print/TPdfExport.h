// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TPrintData.h"

#include <filesystem>
#include <string>

/// A document as a PDF file on A4 pages.
class TPdfExport
{
public:
    /// The PDF's bytes; Title goes into its properties. Throws EFileError when no page can be made.
    static std::string Bytes(const TPrintDocument& Document, const std::u16string& Title);
    /// Writes the PDF to Path atomically: the file is the whole new PDF or stays as it was.
    /// Throws EFileError (EWriteError) naming the file and the reason.
    static void Write(const TPrintDocument& Document, const std::u16string& Title, const std::filesystem::path& Path);
};
