// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TSheetReader.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Utf8.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace
{

// Turns the bytes of a sheet into entries of a TImportSource. Read settles the encoding first,
// then FindSeparator picks the separator from the header line, SplitRows cuts the bytes into rows
// of raw cells and ReadHeader maps column names to cell indexes; after that each further row
// becomes one entry. Rows carry the line they start on, so that messages can name it. Faults go to
// Source.Fail, and the code after such a call relies on it not returning.
std::string Trimmed(std::string_view Text)
{
    const auto first = Text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = Text.find_last_not_of(" \t\r\n");
    return std::string(Text.substr(first, last - first + 1));
}

// Lowers ASCII letters only, whatever the locale, so the bytes of accented UTF-8 letters pass
// through unchanged.
std::string Lower(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return Text;
}

std::string Line(int nLine)
{
    return "riga " + std::to_string(nLine);
}

// Marks an absent column. It must be tested before a cell is fetched, because the cast to
// std::size_t would turn it into a huge index.
constexpr int NONE = -1;

// Where each known column sits: a zero-based index into a row's cells, or NONE.
struct TColumns
{
    int nNumber = NONE, nTopic = NONE, nQuestion = NONE, nCorrect = NONE, nFigure = NONE;
    int nExplanation = NONE, nOfficial = NONE, nTranslation = NONE, nLanguage = NONE, nCredit = NONE;
    // Index 0 is risposta1. Each element needs its own NONE, since one without an initialiser
    // would be 0, which is a valid column.
    std::array<int, DBANSWERS> Answers{NONE, NONE, NONE, NONE, NONE};
    int nLastAnswer = 0; // answers 1..nLastAnswer have columns
};

// Fills the columns through a table from lower-case name to the field that receives the index. The
// table points into the local columns, so that object must stay in place while names is in use.
TColumns ReadHeader(const TSheetReader::TRow& Header, const TImportSource& Source)
{
    TColumns columns;
    std::map<std::string, int*> names{{"numero", &columns.nNumber},
                                      {"argomento", &columns.nTopic},
                                      {"domanda", &columns.nQuestion},
                                      {"esatte", &columns.nCorrect},
                                      {"figura", &columns.nFigure},
                                      {"spiegazione", &columns.nExplanation},
                                      {"numero ufficiale", &columns.nOfficial},
                                      {"traduzione", &columns.nTranslation},
                                      {"lingua", &columns.nLanguage},
                                      {"fonte", &columns.nCredit}};
    for (int a = 0; a < DBANSWERS; ++a)
        names["risposta" + std::to_string(a + 1)] = &columns.Answers[static_cast<std::size_t>(a)];
    for (std::size_t k = 0; k < Header.Cells.size(); ++k)
    {
        const std::string name = Lower(Trimmed(Header.Cells[k]));
        // An empty header cell is an unknown name as well, so a separator at the end of the header
        // line is refused.
        const auto it = names.find(name);
        if (it == names.end())
            Source.Fail(Line(Header.nLine), "colonna sconosciuta " + QuotedInput(Header.Cells[k]) +
                                                " (note: numero, argomento, domanda, risposta1 ... risposta5, "
                                                "esatte, figura, spiegazione, numero ufficiale, traduzione, "
                                                "lingua, fonte)");
        // A field that no longer holds NONE was set by an earlier cell, which is how a repeated
        // column shows.
        if (*it->second != NONE)
            Source.Fail(Line(Header.nLine), "la colonna \"" + name + "\" compare due volte");
        *it->second = static_cast<int>(k);
    }
    // Each name listed here must also be in the table: operator[] would add a missing one with a
    // null pointer, which is then dereferenced.
    for (const char* szRequired : {"argomento", "domanda", "esatte"})
        if (*names[szRequired] == NONE)
            Source.Fail(Line(Header.nLine), std::string("manca la colonna \"") + szRequired + "\"");
    for (int a = 0; a < DBANSWERS; ++a)
        if (columns.Answers[static_cast<std::size_t>(a)] != NONE)
            columns.nLastAnswer = a + 1;
    // Answer columns may stand in any order but must leave no gap. With risposta1 and risposta3
    // alone, nLastAnswer is 3 and the loop stops at a = 1, reporting risposta2 as missing.
    for (int a = 0; a < columns.nLastAnswer; ++a)
        if (columns.Answers[static_cast<std::size_t>(a)] == NONE)
            Source.Fail(Line(Header.nLine), "manca la colonna \"risposta" + std::to_string(a + 1) +
                                                "\" prima di \"risposta" + std::to_string(columns.nLastAnswer) + "\"");
    if (columns.nLanguage != NONE && columns.nTranslation == NONE)
        Source.Fail(Line(Header.nLine), "la colonna \"lingua\" dice la lingua della \"traduzione\", che manca");
    return columns;
}

// Converts the cell as it stands, without trimming it. Some callers drop the result and want only
// the checks.
std::u16string CellText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                        const std::string& Cell)
{
    std::u16string text;
    if (!Utf8ToUtf16(Cell, text))
        Source.Fail(Place, Label + ": testo non in UTF-8");
    CheckFieldText(Source, Place, Label, text);
    return text;
}

// A cell that may be longer than a record's field (an explanation), trimmed.
std::u16string LongCellText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                            const std::string& Cell)
{
    std::u16string text;
    if (!Utf8ToUtf16(Trimmed(Cell), text))
        Source.Fail(Place, Label + ": testo non in UTF-8");
    CheckLongText(Source, Place, Label, text);
    return text;
}

} // namespace

// Counts the candidates outside quotes up to the first line break there, so a sheet that begins
// with an empty line gives 0. A doubled quote flips bQuoted twice and so leaves it as it was.
char TSheetReader::FindSeparator(std::string_view Bytes)
{
    int nSemicolons = 0, nCommas = 0, nTabs = 0;
    bool bQuoted = false;
    for (const char c : Bytes)
    {
        if (c == '"')
            bQuoted = !bQuoted;
        else if (!bQuoted && (c == '\n' || c == '\r'))
            break;
        else if (!bQuoted)
            nSemicolons += c == ';', nCommas += c == ',', nTabs += c == '\t';
    }
    const int nMost = std::max({nSemicolons, nCommas, nTabs});
    if (nMost == 0)
        return 0;
    // On a tie the tab wins over the semicolon, and the semicolon over the comma: two semicolons
    // and two commas give ';'.
    return nTabs == nMost ? '\t' : nSemicolons == nMost ? ';' : ',';
}

// Walks the bytes once, gathering the current cell and row. Cells keep their blanks; trimming is
// left to the readers of each column.
std::vector<TSheetReader::TRow> TSheetReader::SplitRows(std::string_view Bytes, char cSeparator,
                                                        const TImportSource& Source)
{
    std::vector<TRow> rows;
    TRow row;
    std::string cell;
    int nLine = 1;
    row.nLine = 1;
    // Set by a character other than a space or tab, or by an opening quote. A line such as ";;" is
    // therefore dropped, while one holding a quoted empty cell is kept.
    bool bRowHasText = false;
    // Closes the last cell, which no separator follows, and keeps the row only if it has text. The
    // new row takes its line from nLine, so nLine must be advanced before the call.
    auto endRow = [&]
    {
        row.Cells.push_back(std::move(cell));
        cell.clear();
        if (bRowHasText)
            rows.push_back(std::move(row));
        row = TRow{};
        row.nLine = nLine;
        bRowHasText = false;
    };
    std::size_t i = 0;
    while (i < Bytes.size())
    {
        const char c = Bytes[i];
        // A quote opens a quoted cell only as the cell's first character; further on, as in ab"c,
        // it is plain text.
        if (c == '"' && cell.empty())
        {
            // A quoted cell: "" is a quote, separators and line breaks are text.
            const int nOpened = nLine;
            bRowHasText = true;
            for (++i;; ++i)
            {
                if (i >= Bytes.size())
                    Source.Fail(Line(nOpened), "virgolette aperte e mai chiuse");
                // Skips the second quote of the pair here and leaves the loop to step past the
                // first: "a""b" gives a"b.
                if (Bytes[i] == '"' && i + 1 < Bytes.size() && Bytes[i + 1] == '"')
                    cell += '"', ++i;
                else if (Bytes[i] == '"')
                    break;
                else if (Bytes[i] == '\r' && i + 1 < Bytes.size() && Bytes[i + 1] == '\n')
                    continue; // a line break in a cell is kept as LF, as a card shows it
                else
                {
                    // The CR of a CR LF pair was passed over above, so the pair counts as one
                    // line.
                    nLine += Bytes[i] == '\n';
                    cell += Bytes[i];
                }
            }
            // The loop stopped on the closing quote. Once past it, the separator or line break is
            // left for the outer loop, which ends the cell or the row.
            ++i;
            if (i < Bytes.size() && Bytes[i] != cSeparator && Bytes[i] != '\r' && Bytes[i] != '\n')
                Source.Fail(Line(nLine), "testo dopo le virgolette di chiusura di una cella");
            continue;
        }
        if (c == cSeparator)
        {
            row.Cells.push_back(std::move(cell));
            cell.clear();
        }
        else if (c == '\r' || c == '\n')
        {
            // Takes CR LF as one break; otherwise the LF would count a second line and later
            // messages would name the wrong one.
            if (c == '\r' && i + 1 < Bytes.size() && Bytes[i + 1] == '\n')
                ++i;
            ++nLine;
            endRow();
        }
        else
        {
            cell += c;
            bRowHasText = bRowHasText || (c != ' ' && c != '\t');
        }
        ++i;
    }
    // Ends a last line that has no line break. After a final line break both are empty and no
    // extra row arises.
    if (!row.Cells.empty() || !cell.empty())
        endRow();
    return rows;
}

void TSheetReader::Read(std::string_view Bytes, TImportSource& Source)
{
    Source.bOfficialList = false;
    // A BOM settles the encoding as UTF-8, so the Windows-1252 reading is not tried. Left in
    // place, it would become part of the first column's name and make that unknown.
    const bool bBom = Bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (bBom)
        Bytes.remove_prefix(3);
    // Excel on a Western Windows saves "CSV" in Windows-1252: a sheet that is not UTF-8 and holds
    // no byte that code page leaves undefined is read as such. A sheet valid in neither is left
    // to the cells' own check, which names the line.
    std::string converted;
    std::u16string unused;
    if (!bBom && !Utf8ToUtf16(Bytes, unused) &&
        Bytes.find_first_of(std::string_view("\x81\x8D\x8F\x90\x9D", 5)) == std::string_view::npos)
    {
        converted = AnsiToUtf8(Bytes);
        // Bytes now views converted, which is declared outside this block because SplitRows still
        // reads it below.
        Bytes = converted;
        Source.bWindows1252 = true;
    }
    const char cSeparator = FindSeparator(Bytes);
    if (cSeparator == 0)
        Source.Fail(Line(1), "la riga d'intestazione non ha separatori (';', ',' o tabulazione)");
    const std::vector<TRow> rows = SplitRows(Bytes, cSeparator, Source);
    // Reached when the lines hold separators but no text, for example a sheet of just ";;".
    if (rows.empty())
        Source.Fail("", "il foglio è vuoto");
    const TColumns columns = ReadHeader(rows[0], Source);
    // Decided once for the whole sheet: without answer columns, esatte is read as V or F in every
    // row.
    const bool bStatements = columns.nLastAnswer == 0;
    std::map<std::string, std::size_t> chapterIndex;
    // This map and the next hold the line where each value was first used, for the message about a
    // duplicate.
    std::map<int32_t, int> lineOfNumber;
    std::map<std::string, int> lineOfOfficial;

    for (std::size_t r = 1; r < rows.size(); ++r)
    {
        const TRow& row = rows[r];
        TImportEntry entry;
        entry.Place = Line(row.nLine);
        // Equal cell counts keep every index from the header valid for this row. Empty cells at
        // the end count too: under a header of four cells, "a;b;c" is refused.
        if (row.Cells.size() != rows[0].Cells.size())
            Source.Fail(entry.Place, std::to_string(row.Cells.size()) + " celle, l'intestazione ne ha " +
                                         std::to_string(rows[0].Cells.size()));
        auto cell = [&](int nColumn) -> const std::string& { return row.Cells[static_cast<std::size_t>(nColumn)]; };

        if (columns.nNumber != NONE)
        {
            const std::string text = Trimmed(cell(columns.nNumber));
            int32_t n = 0;
            // The whole cell must be the number: "12a" stops before the a and fails, and a value
            // outside int32_t fails through ec. An empty cell fails as well, so a sheet with this
            // column numbers every row.
            const auto [pEnd, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (text.empty() || ec != std::errc() || pEnd != text.data() + text.size())
                Source.Fail(entry.Place, "numero " + QuotedInput(text) + ": atteso un numero intero");
            // Compared as numbers, so 7 and 07 are duplicates.
            const auto [it, bNew] = lineOfNumber.emplace(n, row.nLine);
            if (!bNew)
                Source.Fail(entry.Place,
                            "il numero " + std::to_string(n) + " è già usato alla riga " + std::to_string(it->second));
            entry.nNumber = n;
        }

        const std::string topic = Trimmed(cell(columns.nTopic));
        if (topic.empty())
            Source.Fail(entry.Place, "argomento vuoto");
        CellText(Source, entry.Place, "argomento", topic);
        // The index offered is the one the name gets if it is new, as it is appended right after.
        // Topics A, B, A give chapters 0, 1, 0.
        const auto [itChapter, bNewChapter] = chapterIndex.emplace(topic, Source.Chapters.size());
        if (bNewChapter)
            Source.Chapters.push_back(topic);
        entry.nChapter = itChapter->second;

        entry.Question = CellText(Source, entry.Place, "domanda", cell(columns.nQuestion));
        // The question keeps its outer blanks; only this test looks at the trimmed text.
        if (Trimmed(cell(columns.nQuestion)).empty())
            Source.Fail(entry.Place, "domanda vuota");
        if (columns.nFigure != NONE)
            entry.Figure = Trimmed(cell(columns.nFigure));

        if (columns.nExplanation != NONE)
            entry.Explanation = LongCellText(Source, entry.Place, "spiegazione", cell(columns.nExplanation));
        if (columns.nOfficial != NONE)
        {
            entry.Official = Trimmed(cell(columns.nOfficial));
            CellText(Source, entry.Place, "numero ufficiale", entry.Official);
            // Rows without an official number are allowed, so empty ones stay out of the duplicate
            // check.
            if (!entry.Official.empty())
            {
                // Two rows under one official number: an explanation would land on the wrong one.
                const auto [it, bNew] = lineOfOfficial.emplace(entry.Official, row.nLine);
                if (!bNew)
                    Source.Fail(entry.Place, "il numero ufficiale " + QuotedInput(entry.Official) +
                                                 " è già usato alla riga " + std::to_string(it->second));
            }
        }
        if (columns.nTranslation != NONE)
        {
            entry.TranslationQuestion = LongCellText(Source, entry.Place, "traduzione", cell(columns.nTranslation));
            // The default applies when the sheet has no lingua column; with one, each translated
            // row needs a code in its own cell.
            const std::string language =
                columns.nLanguage != NONE ? Lower(Trimmed(cell(columns.nLanguage))) : std::string("en");
            // Two to eight letters or hyphens, so "pt-br" passes. The result matters only for a
            // row that has a translation.
            const bool bCode = language.size() >= 2 && language.size() <= 8 &&
                               language.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
            if (!entry.TranslationQuestion.empty() && !bCode)
                Source.Fail(entry.Place, "lingua " + QuotedInput(language) + ": attesa una sigla come en, fr, ar");
            if (!entry.TranslationQuestion.empty())
                entry.TranslationLanguage = language;
        }
        // Once a credit is set, later cells of this column are neither read nor checked.
        if (columns.nCredit != NONE && Source.Credit.empty())
        {
            Source.Credit = Trimmed(cell(columns.nCredit));
            CellText(Source, entry.Place, "fonte", Source.Credit);
        }

        const std::string correct = Trimmed(cell(columns.nCorrect));
        entry.bStatement = bStatements;
        if (bStatements)
        {
            const std::string value = Lower(correct);
            if (value == "v" || value == "vero")
                entry.bTrue = true;
            else if (value == "f" || value == "falso")
                entry.bTrue = false;
            else
                Source.Fail(entry.Place, "esatte " + QuotedInput(correct) + ": atteso V (vero) o F (falso)");
        }
        else
        {
            // Empty answers are accepted here; esatte below may not point to one.
            for (int a = 0; a < columns.nLastAnswer; ++a)
                entry.Answers[static_cast<std::size_t>(a)] =
                    CellText(Source, entry.Place, "risposta" + std::to_string(a + 1),
                             cell(columns.Answers[static_cast<std::size_t>(a)]));
            std::size_t nFound = 0;
            for (std::size_t k = 0; k < correct.size();)
            {
                if (correct[k] == ',' || correct[k] == ' ' || correct[k] == ';' || correct[k] == '\t')
                {
                    ++k;
                    continue;
                }
                const char c = correct[k];
                // A digit followed by another digit is refused, so "12" is never taken for answers
                // 1 and 2. "1,3" sets bCorrect[0] and bCorrect[2].
                const bool bLoneDigit = k + 1 == correct.size() || !(correct[k + 1] >= '0' && correct[k + 1] <= '9');
                if (c < '1' || c > '0' + columns.nLastAnswer || !bLoneDigit)
                    Source.Fail(entry.Place, "esatte " + QuotedInput(correct) + ": attesi numeri di risposta da 1 a " +
                                                 std::to_string(columns.nLastAnswer) + ", es. 1 oppure 1,3");
                const std::size_t a = static_cast<std::size_t>(c - '1');
                if (entry.Answers[a].empty())
                    Source.Fail(entry.Place, "esatte indica la risposta " + std::string(1, c) + ", che è vuota");
                entry.bCorrect[a] = true;
                ++nFound;
                ++k;
            }
            if (nFound == 0)
                Source.Fail(entry.Place, "esatte è vuota: indicare almeno una risposta esatta");
        }
        Source.Entries.push_back(std::move(entry));
    }
    if (Source.Entries.empty())
        Source.Fail("", "il foglio non contiene domande");
}
