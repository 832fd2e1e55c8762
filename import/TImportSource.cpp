// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImportSource.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"

#include <cstdio>

void TImportSource::Fail(const std::string& Place, const std::string& What) const
{
    throw Exception(EscapedText(PathText(FileName) + ": " + (Place.empty() ? "" : Place + ": ") + What));
}

void CheckFieldText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                    std::u16string_view Text)
{
    // A NUL would end the text for whatever reads it as a C string, losing what followed.
    if (Text.find(u'\0') != std::u16string_view::npos)
        Source.Fail(Place, Label + ": il testo contiene un carattere NUL");
}

void CheckLongText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                   std::u16string_view Text)
{
    if (Text.size() > MAXLONGTEXTUNITS)
        Source.Fail(Place, Label + ": testo più lungo di " + std::to_string(MAXLONGTEXTUNITS) + " unità UTF-16 (" +
                               std::to_string(Text.size()) + ")");
    if (Text.find(u'\0') != std::u16string_view::npos)
        Source.Fail(Place, Label + ": il testo contiene un carattere NUL");
}
