// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TOfficialListReader.h"

#include "JsonReader.h"
#include "platform/core/PathText.h"
#include "platform/text/TextConversions.h"

#include <QJsonObject>

#include <optional>
#include <vector>

namespace
{

// Turns the JSON text of the official list into the chapters, groups and entries of a
// TImportSource, in two passes. ReadItems first streams the whole text through one TJsonReader
// into a tree of items, where a wrong shape or a repeated key is only noted.
// TOfficialListReader::Read then walks that tree in order, reports the first fault through
// Source.Fail with its place, and appends what passes to Source. Entries point to their chapter
// and group by index, so names and indexes must advance together.
std::string Quoted(const QString& Text)
{
    return QuotedInput(Text.toStdString());
}

// The list as read, in the file's order. A fault of its shape or content is told only once the
// whole text has been read, so that a fault of the JSON itself is told first, wherever it stands;
// the first key that a chapter, a group or a statement repeats is kept to be told in its turn.
struct TStatementItem
{
    bool bObject = false;
    QJsonObject Members;
    std::optional<QString> RepeatedKey;
};

struct TGroupItem
{
    QString Name;
    // Tells a value that is no array from an empty array: both leave Statements empty, but only
    // the first is a fault.
    bool bArray = false;
    std::vector<TStatementItem> Statements;
};

struct TChapterItem
{
    QString Name;
    bool bObject = false;
    std::vector<TGroupItem> Groups;
    std::optional<QString> RepeatedGroup;
};

struct TListItems
{
    std::vector<TChapterItem> Chapters;
    std::optional<QString> RepeatedChapter;
};

// The next member's key; the first key the object repeats goes to Repeated.
bool NextMember(TJsonReader& Json, QString& Key, std::optional<QString>& Repeated)
{
    bool bRepeated = false;
    if (!Json.NextMember(Key, bRepeated))
        return false;
    // Keys q, a, a, q leave "a" here: its second appearance comes before that of "q".
    if (bRepeated && !Repeated)
        Repeated = Key;
    return true;
}

// Consumes exactly one value whatever its kind, so that the caller's NextElement loop stays in
// step; a value that is no object comes back with bObject false.
TStatementItem ReadStatement(TJsonReader& Json)
{
    TStatementItem statement;
    if (Json.PeekValue() != '{')
    {
        Json.SkipValue();
        return statement;
    }
    statement.bObject = true;
    Json.BeginObject();
    QString key;
    // Inserting a key again replaces its value, so the last one stands; Read refuses such a
    // statement by RepeatedKey before it looks at any value.
    while (NextMember(Json, key, statement.RepeatedKey))
        statement.Members.insert(key, Json.ReadValue());
    return statement;
}

// Reads an object's members in the file's order into Items, each by Read; the first key the
// object repeats goes to Repeated.
template <typename TItem, typename TRead>
void ReadMembers(TJsonReader& Json, std::vector<TItem>& Items, std::optional<QString>& Repeated, const TRead& Read)
{
    // The caller must have peeked a '{' before coming here.
    Json.BeginObject();
    QString key;
    while (NextMember(Json, key, Repeated))
    {
        TItem item;
        item.Name = key;
        // The callback has to consume the member's whole value, or the next NextMember would start
        // in the middle of it.
        Read(item);
        Items.push_back(std::move(item));
    }
}

TListItems ReadItems(TJsonReader& Json)
{
    TListItems list;
    ReadMembers(Json, list.Chapters, list.RepeatedChapter,
                [&](TChapterItem& Chapter)
                {
                    // A chapter that is no object is skipped but still listed, so that Read can
                    // name it in its turn.
                    Chapter.bObject = Json.PeekValue() == '{';
                    if (!Chapter.bObject)
                        return Json.SkipValue();
                    ReadMembers(Json, Chapter.Groups, Chapter.RepeatedGroup,
                                [&](TGroupItem& Group)
                                {
                                    Group.bArray = Json.PeekValue() == '[';
                                    if (!Group.bArray)
                                        return Json.SkipValue();
                                    Json.BeginArray();
                                    while (Json.NextElement())
                                        Group.Statements.push_back(ReadStatement(Json));
                                });
                });
    // Runs before any shape fault is told, so a fault found here comes first.
    Json.End();
    return list;
}

} // namespace

// The indexes given to entries count from 0, so Source must come with its Chapters and Groups
// empty.
void TOfficialListReader::Read(std::string_view Bytes, TImportSource& Source)
{
    Source.bOfficialList = true;
    if (Bytes.substr(0, 3) == "\xEF\xBB\xBF")
        Bytes.remove_prefix(3);
    TJsonReader json(Bytes, EscapedText(PathText(Source.FileName)), {.bIntegersOnly = false, .bItalian = true});
    const int nFirst = json.PeekValue();
    if (nFirst != '{')
    {
        // The value is read to its end before the refusal, so that text such as "[1," is reported
        // as broken JSON and not as an array.
        json.SkipValue();
        json.End();
        if (nFirst == '[')
            Source.Fail("", "il file è un array JSON, non l'elenco ufficiale: atteso un oggetto JSON di capitoli");
        Source.Fail("", "atteso un oggetto JSON di capitoli");
    }
    const TListItems list = ReadItems(json);

    if (list.RepeatedChapter)
        Source.Fail("", "il capitolo " + Quoted(*list.RepeatedChapter) + " compare due volte");
    // Counts groups across all chapters, like Source.Groups: after a chapter of 3 groups, the next
    // chapter's first group is 3. Groups of the same name in two chapters thus stay apart.
    std::size_t nGroupIndex = 0;
    for (std::size_t c = 0; c < list.Chapters.size(); ++c)
    {
        const TChapterItem& chapter = list.Chapters[c];
        const std::string chapterPlace = "capitolo " + Quoted(chapter.Name);
        if (!chapter.bObject)
            Source.Fail(chapterPlace, "atteso un oggetto di gruppi");
        // A chapter's name may become a topic's name, which has the same bounds as any text.
        CheckFieldText(Source, chapterPlace, "nome del capitolo", Utf16View(chapter.Name));
        if (chapter.RepeatedGroup)
            Source.Fail(chapterPlace, "il gruppo " + Quoted(*chapter.RepeatedGroup) + " compare due volte");
        // Added even when the chapter has no groups, so that c remains its index in
        // Source.Chapters.
        Source.Chapters.push_back(chapter.Name.toStdString());
        for (const TGroupItem& group : chapter.Groups)
        {
            const std::string groupPlace = chapterPlace + ", gruppo " + Quoted(group.Name);
            if (!group.bArray)
                Source.Fail(groupPlace, "atteso un elenco di affermazioni");
            Source.Groups.push_back(group.Name.toStdString());
            for (std::size_t s = 0; s < group.Statements.size(); ++s)
            {
                const TStatementItem& statement = group.Statements[s];
                TImportEntry entry;
                entry.nChapter = c;
                entry.nGroup = nGroupIndex;
                entry.Place = groupPlace + ", affermazione " + std::to_string(s + 1);
                if (!statement.bObject)
                    Source.Fail(entry.Place, "atteso un oggetto {\"q\": ..., \"a\": ...}");
                if (statement.RepeatedKey)
                    Source.Fail(entry.Place, "la chiave " + Quoted(*statement.RepeatedKey) + " compare due volte");
                // A missing key gives an undefined value, which is not the same as null: without
                // "q" the message is that it is missing, with "q": null that a text was expected.
                const QJsonValue q = statement.Members.value(QLatin1String("q"));
                const QJsonValue a = statement.Members.value(QLatin1String("a"));
                const QJsonValue img = statement.Members.value(QLatin1String("img"));
                if (q.isUndefined())
                    Source.Fail(entry.Place, "manca \"q\"");
                // Trimming serves only this test; the question keeps its outer spaces.
                if (!q.isString() || q.toString().trimmed().isEmpty())
                    Source.Fail(entry.Place, "\"q\": atteso un testo non vuoto");
                if (a.isUndefined())
                    Source.Fail(entry.Place, "manca \"a\"");
                // No conversion is made: 1 or "true" in quotes is refused.
                if (!a.isBool())
                    Source.Fail(entry.Place, "\"a\": atteso true o false");
                if (!img.isUndefined() && !img.isNull() && !img.isString())
                    Source.Fail(entry.Place, "\"img\": atteso il nome di un file");
                entry.Question = ToUtf16(q.toString());
                CheckFieldText(Source, entry.Place, "\"q\"", entry.Question);
                entry.bTrue = a.toBool();
                // A missing or null "img" becomes an empty text here, which ConvertFigures takes
                // as no figure.
                entry.Figure = img.toString().toStdString();
                Source.Entries.push_back(std::move(entry));
            }
            // An empty group counts too, since its name is already in Source.Groups.
            ++nGroupIndex;
        }
    }
    // Reached by {} and by chapters or groups that are all empty. TImportRun::Run relies on it
    // when it takes the first entry.
    if (Source.Entries.empty())
        Source.Fail("", "l'elenco non contiene affermazioni");
}
