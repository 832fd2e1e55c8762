// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TImportSource.h"

#include <string>
#include <string_view>
#include <vector>

/// Reads a spreadsheet saved as CSV or TSV: separator ';', ',' or tab, found from the header
/// line; UTF-8 with or without BOM; RFC 4180 quoting, line breaks inside quotes included.
/// Columns by header name, any order and letter case: numero (optional), argomento, domanda,
/// risposta1 ... risposta5, esatte, figura (optional); spiegazione, numero ufficiale, traduzione,
/// lingua (of the translation, "en" when not given) and fonte (the explanations' source and
/// licence, the first one written counts) are optional. Without answer columns each row is a
/// statement and esatte is V or F.
class TSheetReader
{
public:
    /// Reads Bytes (the whole file) into Source, whose FileName and Folder are set. Throws
    /// Exception naming the line of the first fault.
    static void Read(std::string_view Bytes, TImportSource& Source);

    /// A row's cells and the line it starts on (from 1).
    struct TRow
    {
        std::vector<std::string> Cells;
        int nLine = 0;
    };
    /// Splits the sheet into rows; rows with no text at all are left out. Throws for a quote
    /// left open. Exposed for the tests.
    static std::vector<TRow> SplitRows(std::string_view Bytes, char cSeparator, const TImportSource& Source);
    /// The separator the header line uses most: ';', ',' or tab; 0 when it holds none.
    static char FindSeparator(std::string_view Bytes);
};
