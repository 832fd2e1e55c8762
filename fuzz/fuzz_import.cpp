// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an import's source or figure: the official list's readers, the sheet's reader and the
// figure converter each return a result or raise Exception with a message, never crash. A reader's
// message shows no control character of the input, and quotes it at a bounded length.
#include "import/TExplainedListReader.h"
#include "import/TFigureConverter.h"
#include "import/TOfficialListReader.h"
#include "import/TSheetReader.h"
#include "platform/core/Exceptions.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    try
    {
        // The first byte picks the reader, as the import tells a list from a sheet by its content.
        if (bytes.starts_with("\x89PNG") || bytes.starts_with("\xFF\xD8"))
        {
            static TFigureConverter converter;
            if (converter.Convert(bytes).size() > 16384)
                std::abort();
            return 0;
        }
        TImportSource source;
        source.FileName = "fuzz";
        if (bytes.starts_with("{"))
            TOfficialListReader::Read(bytes, source);
        else if (bytes.starts_with("["))
            TExplainedListReader::Read(bytes, source);
        else
            TSheetReader::Read(bytes, source);
        if (source.Entries.empty())
            std::abort();
        for (const TImportEntry& entry : source.Entries)
            if (entry.nChapter >= source.Chapters.size() || entry.Question.size() > 1024)
                std::abort();
    }
    catch (const Exception& e)
    {
        const std::string message = e.Message();
        if (message.empty())
            std::abort();
        const bool bFigure = bytes.starts_with("\x89PNG") || bytes.starts_with("\xFF\xD8");
        for (const char c : message)
            if (!bFigure && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F))
                std::abort();
        if (!bFigure && message.size() > 2000)
            std::abort();
    }
    return 0;
}
