// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TOfficialListReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <set>

namespace
{

std::string Quoted(const QString& Text)
{
    return QuotedInput(Text.toStdString());
}

std::u16string ToU16(const QString& Text)
{
    return {reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<std::size_t>(Text.size())};
}

// Line and column (from 1) of a byte offset, counting characters, not bytes.
std::string LineAndColumn(std::string_view Bytes, std::size_t nOffset)
{
    int nLine = 1, nColumn = 1;
    for (std::size_t i = 0; i < nOffset && i < Bytes.size(); ++i)
    {
        if (Bytes[i] == '\n')
            ++nLine, nColumn = 1;
        else if ((static_cast<unsigned char>(Bytes[i]) & 0xC0) != 0x80)
            ++nColumn;
    }
    return "riga " + std::to_string(nLine) + ", colonna " + std::to_string(nColumn);
}

std::string ParseErrorText(QJsonParseError::ParseError Error)
{
    switch (Error)
    {
    case QJsonParseError::UnterminatedObject: return "oggetto non chiuso";
    case QJsonParseError::MissingNameSeparator: return "manca ':' dopo un nome";
    case QJsonParseError::UnterminatedArray: return "elenco non chiuso";
    case QJsonParseError::MissingValueSeparator: return "manca ',' tra due valori";
    case QJsonParseError::IllegalValue: return "valore non valido";
    case QJsonParseError::TerminationByNumber: return "il file finisce dentro un numero";
    case QJsonParseError::IllegalNumber: return "numero non valido";
    case QJsonParseError::IllegalEscapeSequence: return "sequenza di escape non valida";
    case QJsonParseError::IllegalUTF8String: return "testo non in UTF-8";
    case QJsonParseError::UnterminatedString: return "testo non chiuso";
    case QJsonParseError::MissingObject: return "atteso un oggetto";
    case QJsonParseError::DeepNesting: return "annidamento troppo profondo";
    case QJsonParseError::DocumentTooLarge: return "documento troppo grande";
    case QJsonParseError::GarbageAtEnd: return "testo in più dopo la fine";
    default: return "errore di sintassi";
    }
}

// The names of the chapters (keys of the top object) and of each chapter's groups, in the file's
// order, which QJsonObject does not keep. Runs on text that QJsonDocument has already accepted.
struct TKeyOrder
{
    std::vector<QString> Chapters;
    std::vector<std::vector<QString>> Groups;
    // The first key found twice inside one statement, and where: chapter, group (within it), statement.
    QString RepeatedKey;
    std::size_t nRepeatChapter = 0, nRepeatGroup = 0, nRepeatStatement = 0;
};

QString DecodedKey(std::string_view Literal)
{
    // Escapes in a name are decoded by the same parser that read the document.
    const std::string array = "[" + std::string(Literal) + "]";
    return QJsonDocument::fromJson(QByteArray::fromStdString(array)).array().at(0).toString();
}

TKeyOrder ScanKeyOrder(std::string_view Json)
{
    struct TLevel
    {
        bool bObject;
        bool bExpectKey;
        std::set<QString> Keys; // a statement's keys so far
    };
    TKeyOrder order;
    std::vector<TLevel> stack;
    std::size_t nStatement = 0; // statements opened in the current group
    for (std::size_t i = 0; i < Json.size(); ++i)
    {
        const char c = Json[i];
        if (c == '"')
        {
            const std::size_t nStart = i;
            for (++i; i < Json.size() && Json[i] != '"'; ++i)
                if (Json[i] == '\\')
                    ++i;
            if (!stack.empty() && stack.back().bObject && stack.back().bExpectKey)
            {
                stack.back().bExpectKey = false;
                const std::string_view literal = Json.substr(nStart, i - nStart + 1);
                if (stack.size() == 1)
                {
                    order.Chapters.push_back(DecodedKey(literal));
                    order.Groups.emplace_back();
                }
                else if (stack.size() == 2)
                    order.Groups.back().push_back(DecodedKey(literal));
                else if (stack.size() == 4 && !stack[2].bObject && order.RepeatedKey.isNull())
                {
                    // A statement's keys: QJsonObject keeps the last of a repeated one, silently.
                    const QString key = DecodedKey(literal);
                    if (!stack.back().Keys.insert(key).second)
                    {
                        order.RepeatedKey = key;
                        order.nRepeatChapter = order.Chapters.size() - 1;
                        order.nRepeatGroup = order.Groups.back().size() - 1;
                        order.nRepeatStatement = nStatement;
                    }
                }
            }
        }
        else if (c == '{')
        {
            stack.push_back({true, true, {}});
            nStatement += stack.size() == 4;
        }
        else if (c == '[')
        {
            stack.push_back({false, false, {}});
            nStatement = stack.size() == 3 ? 0 : nStatement;
        }
        else if ((c == '}' || c == ']') && !stack.empty())
            stack.pop_back();
        else if (c == ',' && !stack.empty() && stack.back().bObject)
            stack.back().bExpectKey = true;
    }
    return order;
}

void RequireUnique(const TImportSource& Source, const std::vector<QString>& Keys, const std::string& Place,
                   const char* szWhat)
{
    std::set<QString> seen;
    for (const QString& key : Keys)
        if (!seen.insert(key).second)
            Source.Fail(Place, std::string(szWhat) + " " + Quoted(key) + " compare due volte");
}

} // namespace

void TOfficialListReader::Read(std::string_view Bytes, TImportSource& Source)
{
    Source.bOfficialList = true;
    if (Bytes.substr(0, 3) == "\xEF\xBB\xBF")
        Bytes.remove_prefix(3);
    const QByteArray bytes(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        Source.Fail("", "JSON non valido alla " + LineAndColumn(Bytes, static_cast<std::size_t>(parseError.offset)) +
                            ": " + ParseErrorText(parseError.error));
    if (doc.isArray())
        Source.Fail("", "il file è un array JSON, non l'elenco ufficiale: atteso un oggetto JSON di capitoli");
    if (!doc.isObject())
        Source.Fail("", "atteso un oggetto JSON di capitoli");

    const TKeyOrder order = ScanKeyOrder(Bytes);
    RequireUnique(Source, order.Chapters, "", "il capitolo");
    const QJsonObject top = doc.object();
    std::size_t nGroupIndex = 0;
    for (std::size_t c = 0; c < order.Chapters.size(); ++c)
    {
        const QString& chapter = order.Chapters[c];
        const std::string chapterPlace = "capitolo " + Quoted(chapter);
        const QJsonValue chapterValue = top.value(chapter);
        if (!chapterValue.isObject())
            Source.Fail(chapterPlace, "atteso un oggetto di gruppi");
        // A chapter's name may become a topic's name, which has the same bounds as any text.
        CheckFieldText(Source, chapterPlace, "nome del capitolo", ToU16(chapter));
        RequireUnique(Source, order.Groups[c], chapterPlace, "il gruppo");
        Source.Chapters.push_back(chapter.toStdString());
        const QJsonObject groups = chapterValue.toObject();
        for (const QString& group : order.Groups[c])
        {
            const std::string groupPlace = chapterPlace + ", gruppo " + Quoted(group);
            const QJsonValue groupValue = groups.value(group);
            if (!groupValue.isArray())
                Source.Fail(groupPlace, "atteso un elenco di affermazioni");
            const QJsonArray statements = groupValue.toArray();
            for (qsizetype s = 0; s < statements.size(); ++s)
            {
                TImportEntry entry;
                entry.nChapter = c;
                entry.nGroup = nGroupIndex;
                entry.Place = groupPlace + ", affermazione " + std::to_string(s + 1);
                if (!statements.at(s).isObject())
                    Source.Fail(entry.Place, "atteso un oggetto {\"q\": ..., \"a\": ...}");
                if (!order.RepeatedKey.isNull() && order.nRepeatChapter == c &&
                    order.Groups[c][order.nRepeatGroup] == group && order.nRepeatStatement == std::size_t(s + 1))
                    Source.Fail(entry.Place, "la chiave " + Quoted(order.RepeatedKey) + " compare due volte");
                const QJsonObject statement = statements.at(s).toObject();
                const QJsonValue q = statement.value(QLatin1String("q"));
                const QJsonValue a = statement.value(QLatin1String("a"));
                const QJsonValue img = statement.value(QLatin1String("img"));
                if (q.isUndefined())
                    Source.Fail(entry.Place, "manca \"q\"");
                if (!q.isString() || q.toString().trimmed().isEmpty())
                    Source.Fail(entry.Place, "\"q\": atteso un testo non vuoto");
                if (a.isUndefined())
                    Source.Fail(entry.Place, "manca \"a\"");
                if (!a.isBool())
                    Source.Fail(entry.Place, "\"a\": atteso true o false");
                if (!img.isUndefined() && !img.isNull() && !img.isString())
                    Source.Fail(entry.Place, "\"img\": atteso il nome di un file");
                entry.Question = ToU16(q.toString());
                CheckFieldText(Source, entry.Place, "\"q\"", entry.Question);
                entry.bTrue = a.toBool();
                entry.Figure = img.toString().toStdString();
                Source.Entries.push_back(std::move(entry));
            }
            ++nGroupIndex;
        }
    }
    if (Source.Entries.empty())
        Source.Fail("", "l'elenco non contiene affermazioni");
}
