// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TExplainedListReader.h"

#include "JsonReader.h"
#include "platform/core/PathText.h"
#include "platform/text/TextConversions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>

namespace
{

// Turns a parsed JSON array into chapters, group names and entries of a TImportSource, in the
// order the list has them. Read parses the whole document first, then walks groups and their
// statements, checking a value before it is stored. Source.Fail ends the reading by an exception,
// and the code after such a call relies on it not returning. Two maps live across the groups: one
// gives a repeated topic its first chapter, the other finds an official number used twice. The
// helpers bring numbers, optional texts and links to one form before they are compared or kept.
std::string Quoted(const QString& Text)
{
    return QuotedInput(Text.toStdString());
}

// A number may be written as a text ("21810") or as a whole number (21810).
std::optional<QString> NumberText(const QJsonValue& Value)
{
    if (Value.isString())
        return Value.toString().trimmed();
    if (Value.isDouble())
    {
        const double d = Value.toDouble();
        // The range is tested before the cast, because converting a double outside int64_t is
        // undefined. The upper bound is 2^53 - 1, up to which whole numbers are exact in a double.
        // So 21810.0 gives "21810", while 2.5 and -1 fall through to no value.
        if (d >= 0 && d <= 9007199254740991.0 && d == static_cast<double>(static_cast<int64_t>(d)))
            return QString::number(static_cast<int64_t>(d));
    }
    // No value means the wrong type or an unusable number, which differs from an empty text: Read
    // ignores it for a group's id but refuses it for a statement's number.
    return std::nullopt;
}

// An optional text member: absent or null is empty; anything but a text is refused.
std::u16string OptionalText(const TImportSource& Source, const std::string& Place, const QJsonObject& Object,
                            const char* szKey, bool bLinks)
{
    const QJsonValue value = Object.value(QLatin1String(szKey));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        Source.Fail(Place, "\"" + std::string(szKey) + "\": atteso un testo");
    // Links go before the trimming and the length check, so the check sees the text as it will be
    // kept, without the link targets.
    const QString text = bLinks ? TExplainedListReader::PlainLinks(value.toString()) : value.toString();
    std::u16string units = ToUtf16(text.trimmed());
    CheckLongText(Source, Place, "\"" + std::string(szKey) + "\"", units);
    return units;
}

} // namespace

QString TExplainedListReader::PlainLinks(const QString& Text)
{
    // [words](target): the target has no blank and no parenthesis, as such links are written.
    static const QRegularExpression link(QStringLiteral(R"(\[([^\[\]]*)\]\([^()\s]*\))"));
    QString plain = Text;
    // The replacement works in place on the copy. "vedi [figura 12](notes:A/b.png)" becomes "vedi
    // figura 12"; "[a](b c)" stays whole because its target has a blank.
    plain.replace(link, QStringLiteral("\\1"));
    return plain;
}

void TExplainedListReader::Read(std::string_view Bytes, TImportSource& Source)
{
    Source.bOfficialList = true;
    // Input shorter than three bytes compares unequal, so even an empty file passes this test
    // without reading beyond its end.
    if (Bytes.substr(0, 3) == "\xEF\xBB\xBF")
        Bytes.remove_prefix(3);
    TJsonReader json(Bytes, EscapedText(PathText(Source.FileName)), {.bIntegersOnly = false, .bItalian = true});
    const QJsonValue root = json.ReadValue();
    json.End();
    if (!root.isArray())
        Source.Fail("", "atteso un array JSON di gruppi");

    // The value is an index into Source.Chapters; in the next map it is an index into
    // Source.Entries.
    std::map<QString, std::size_t> chapterOfName;
    std::map<QString, std::size_t> firstOfNumber;
    const QJsonArray groups = root.toArray();
    for (qsizetype g = 0; g < groups.size(); ++g)
    {
        const QJsonValue groupValue = groups.at(g);
        std::string groupPlace = "gruppo " + std::to_string(g + 1);
        if (!groupValue.isObject())
            Source.Fail(groupPlace, "atteso un oggetto {\"id\": ..., \"topic\": ..., \"statements\": [...]}");
        const QJsonObject group = groupValue.toObject();
        // A group is named by its id, as the list numbers it; TImportEntry::nGroup indexes Source.Groups.
        std::string groupName = std::to_string(g + 1);
        // An id that is missing, blank or of another type is no fault: the group keeps its ordinal
        // as name. The text "12" and the number 12 give the same name.
        if (const std::optional<QString> id = NumberText(group.value(QLatin1String("id"))); id && !id->isEmpty())
        {
            groupPlace += " (id " + Quoted(*id) + ")";
            groupName = id->toStdString();
        }
        // A name is added even for a group without statements. With Source.Groups empty at the
        // start, position g is thus also the index stored in the entries.
        Source.Groups.push_back(groupName);
        const QJsonValue statements = group.value(QLatin1String("statements"));
        if (statements.isUndefined())
            Source.Fail(groupPlace, "manca \"statements\" (un array JSON si legge come l'elenco con le spiegazioni: "
                                    "gruppi {\"id\", \"topic\", \"statements\": [...]})");
        if (!statements.isArray())
            Source.Fail(groupPlace, "\"statements\": atteso un elenco di affermazioni");
        const QJsonValue topic = group.value(QLatin1String("topic"));
        if (!topic.isString() || topic.toString().trimmed().isEmpty())
            Source.Fail(groupPlace, "\"topic\": atteso il nome del capitolo");
        const QString chapterName = topic.toString().trimmed();
        CheckFieldText(Source, groupPlace, "\"topic\"", Utf16View(chapterName));
        // emplace leaves a known name untouched and returns its old index. The size is read before
        // the push below, so it is the index the new chapter will get: topics A, B, A give 0, 1,
        // 0.
        const auto [chapter, bNew] = chapterOfName.emplace(chapterName, Source.Chapters.size());
        if (bNew)
            Source.Chapters.push_back(chapterName.toStdString());
        const QJsonValue image = group.value(QLatin1String("image"));
        if (!image.isUndefined() && !image.isNull() && !image.isString())
            Source.Fail(groupPlace, "\"image\": atteso il nome di un file");

        const QJsonArray list = statements.toArray();
        for (qsizetype s = 0; s < list.size(); ++s)
        {
            TImportEntry entry;
            entry.nChapter = chapter->second;
            entry.nGroup = static_cast<std::size_t>(g);
            // An absent or null image converts to an empty text, so Figure is empty then; other
            // non-text values were refused above.
            entry.Figure = image.toString().toStdString();
            entry.Place = groupPlace + ", affermazione " + std::to_string(s + 1);
            if (!list.at(s).isObject())
                Source.Fail(entry.Place, "atteso un oggetto {\"italian_text\": ..., \"answer\": ...}");
            const QJsonObject statement = list.at(s).toObject();
            const QJsonValue text = statement.value(QLatin1String("italian_text"));
            if (!text.isString() || text.toString().trimmed().isEmpty())
                Source.Fail(entry.Place, "\"italian_text\": atteso un testo non vuoto");
            entry.Question = ToUtf16(text.toString());
            CheckFieldText(Source, entry.Place, "\"italian_text\"", entry.Question);
            // A value that is no text, such as the boolean true, becomes empty here and fails
            // below like a missing answer. " vero " is accepted.
            const QString answer = statement.value(QLatin1String("answer")).toString().trimmed().toUpper();
            if (answer != QLatin1String("VERO") && answer != QLatin1String("FALSO"))
                Source.Fail(entry.Place, "\"answer\": atteso \"VERO\" o \"FALSO\"");
            entry.bTrue = answer == QLatin1String("VERO");

            const QJsonValue number = statement.value(QLatin1String("number"));
            if (!number.isUndefined() && !number.isNull())
            {
                const std::optional<QString> official = NumberText(number);
                if (!official)
                    Source.Fail(entry.Place, "\"number\": atteso il numero ufficiale");
                CheckFieldText(Source, entry.Place, "\"number\"", Utf16View(*official));
                // Two statements under one official number: an explanation would land on the wrong one.
                if (!official->isEmpty())
                {
                    // The entry is pushed at the end of this turn, so the present size is its
                    // future index. Since NumberText gives both spellings one form, "21810" and
                    // 21810 collide.
                    const auto [first, bFirst] = firstOfNumber.emplace(*official, Source.Entries.size());
                    if (!bFirst)
                        Source.Fail(entry.Place, "il numero ufficiale " + Quoted(*official) + " è già di " +
                                                     Source.Entries[first->second].Place);
                }
                entry.Official = official->toStdString();
            }
            entry.Explanation = OptionalText(Source, entry.Place, statement, "explanation_it", true);
            entry.TranslationQuestion = OptionalText(Source, entry.Place, statement, "english_translation", false);
            entry.TranslationExplanation = OptionalText(Source, entry.Place, statement, "explanation", true);
            // Blank translations were trimmed to empty, so a statement without a real translation
            // names no language.
            if (!entry.TranslationQuestion.empty() || !entry.TranslationExplanation.empty())
                entry.TranslationLanguage = "en";
            Source.Entries.push_back(std::move(entry));
        }
    }
    // Single groups may be empty; the list is refused when no group brought a statement, and so is
    // an empty array.
    if (Source.Entries.empty())
        Source.Fail("", "l'elenco non contiene affermazioni");
}
