// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBankSource2.h"

#include "bank/TRecordKey.h"
#include "import/JsonReader.h"
#include "import/JsonText.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"
#include "platform/text/TextConversions.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace
{

// Converts a question bank between its JSON source and the second format. Build loads the whole
// source, checks it field by field and gathers chapters, figures and statements in one TContent,
// which goes to TBankFile2::Write only after the last question has passed. The checks here end in
// Fail, which throws, so the first fault stops the run. Dump goes the other way, writing the
// figures first and then the JSON text that names them. Needed stands apart: it searches the raw
// bytes for certain keys without parsing.
constexpr uint64_t MAXSOURCEBYTES = uint64_t(1) << 30;
constexpr uint64_t MAXFIGUREBYTES = uint64_t(16) << 20;

// An empty Where drops the place together with its colon, as the top-level checks want; otherwise
// the message reads like "bank.json: question 3: expected an object". Callers rely on it not
// returning: they use the checked value right after the test, without an else.
[[noreturn]] void Fail(const std::filesystem::path& File, const std::string& Where, const std::string& What)
{
    throw Exception(PathText(File) + ": " + (Where.empty() ? "" : Where + ": ") + What);
}

std::u16string Text(const std::filesystem::path& File, const QJsonValue& Value, const std::string& Where,
                    const std::string& Label)
{
    if (!Value.isString())
        Fail(File, Where, "\"" + Label + "\": expected a text");
    std::u16string out = ToUtf16(Value.toString());
    if (out.find(u'\0') != std::u16string::npos)
        Fail(File, Where, "\"" + Label + "\": text contains a NUL character");
    return out;
}

int32_t Int(const std::filesystem::path& File, const QJsonValue& Value, const std::string& Where,
            const std::string& Label)
{
    const double d = Value.toDouble();
    if (!Value.isDouble() || d < INT32_MIN || d > INT32_MAX || d != static_cast<double>(static_cast<int64_t>(d)))
        Fail(File, Where, "\"" + Label + "\": expected a 32-bit integer");
    return static_cast<int32_t>(d);
}

// Makes a misspelt key a fault instead of silently ignoring it. It says nothing about absent keys;
// Build checks those itself. A field added to Build must also be added to the list passed here.
void RequireKnown(const std::filesystem::path& File, const QJsonObject& Object, const std::string& Where,
                  std::initializer_list<const char*> Keys)
{
    for (auto it = Object.begin(); it != Object.end(); ++it)
    {
        bool bKnown = false;
        for (const char* szKey : Keys)
            bKnown = bKnown || it.key() == QLatin1String(szKey);
        if (!bKnown)
            Fail(File, Where, "unknown field " + JsonQuoteUtf8(it.key().toStdString()));
    }
}

std::string Hex(const std::array<uint8_t, 16>& Bytes)
{
    return TRecordKey::Hex(Bytes);
}

std::string Quote(std::u16string_view Text)
{
    return JsonQuote(Text);
}

// Figure k's file in a dump: pictures/f0001.jpg for the first.
std::string FigureName(std::size_t nFigure)
{
    // Index 0 gives "1", padded to "0001"; index 9999 gives "10000", which stays as it is. Without
    // the size test the unsigned subtraction would wrap round for such a number.
    std::string digits = std::to_string(nFigure + 1);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return "pictures/f" + digits + ".jpg";
}

} // namespace

namespace TBankSource2
{

bool Needed(const std::filesystem::path& JsonFile)
{
    static const char* const KEYS[] = {"\"official\"", "\"explanation\"", "\"translation\"", "\"credit\"",
                                       "\"groups\"",   "\"group\"",       "\"identity\""};
    const TRegularFile file = OpenRegularFile(JsonFile);
    if (file.Fault != TFileFault::None)
        return false; // the first format's reader says why it cannot be read
    // Holds up to 32 bytes of what came before plus the new piece. The longest key searched for
    // has 13 bytes with its quotes, so a cut leaves at most 12 of them behind, well within 32; a
    // much longer key would need a larger rest.
    std::string window;
    std::vector<char> buffer(1 << 16);
    bool bFound = false;
    for (std::size_t n; !bFound && (n = ReadBytes(file.pFile.get(), buffer.data(), buffer.size())) > 0;)
    {
        window.append(buffer.data(), n);
        for (const char* szKey : KEYS)
            bFound = bFound || window.find(szKey) != std::string::npos;
        // Keep the end, where a key may have been cut in two.
        if (window.size() > 32)
            window.erase(0, window.size() - 32);
    }
    return bFound;
}

void Build(const std::filesystem::path& JsonFile, const std::filesystem::path& Output)
{
    // Picture names are taken relative to the JSON file's folder; a bare "bank.json" has no parent
    // path, hence the current folder.
    const std::filesystem::path folder = JsonFile.has_parent_path() ? JsonFile.parent_path() : ".";
    const TFileBytes file = ReadRegularFile(JsonFile, MAXSOURCEBYTES);
    if (file.Fault != TFileFault::None || file.bTooLarge)
        Fail(JsonFile, "", "cannot read the source");
    std::string_view bytes = file.Bytes;
    // A UTF-8 byte order mark is skipped before parsing. substr copes with a text shorter than
    // three bytes.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    TJsonReader json(bytes, PathText(JsonFile));
    const QJsonValue rootValue = json.ReadValue();
    json.End();
    if (!rootValue.isObject())
        Fail(JsonFile, "", "expected a JSON object");
    const QJsonObject root = rootValue.toObject();
    RequireKnown(JsonFile, root, "", {"topics", "groups", "questions", "credit"});

    TBankFile2::TContent content;
    // An absent key yields an undefined value, which is no array either, so this covers a missing
    // "topics" too; the same goes for "questions" below.
    if (!root.value("topics").isArray())
        Fail(JsonFile, "", "\"topics\": expected an array of names");
    const QJsonArray topics = root.value("topics").toArray();
    for (qsizetype t = 0; t < topics.size(); ++t)
        content.Chapters.push_back(
            {Text(JsonFile, topics.at(t), "\"topics\"[" + std::to_string(t) + "]", "topics"), {}});
    if (root.contains("groups"))
    {
        // Entry t belongs to topic t. The list may be shorter than the topics, and the rest then
        // have no groups; it may not be longer, as t indexes Chapters in the loop below.
        const QJsonArray groups = root.value("groups").toArray();
        if (!root.value("groups").isArray() || groups.size() > topics.size())
            Fail(JsonFile, "", "\"groups\": expected an array of group names per topic");
        for (qsizetype t = 0; t < groups.size(); ++t)
            for (const QJsonValue& name : groups.at(t).toArray())
                content.Chapters[static_cast<std::size_t>(t)].Groups.push_back(
                    Text(JsonFile, name, "\"groups\"[" + std::to_string(t) + "]", "groups"));
    }
    if (root.contains("credit"))
        content.Credit = Text(JsonFile, root.value("credit"), "", "credit");
    if (!root.value("questions").isArray())
        Fail(JsonFile, "", "\"questions\": expected an array");

    std::map<std::string, int32_t> figureOf; // by file name, so that one file is one figure
    const QJsonArray questions = root.value("questions").toArray();
    for (qsizetype i = 0; i < questions.size(); ++i)
    {
        const QJsonObject q = questions.at(i).toObject();
        std::string where = "question " + std::to_string(i + 1);
        if (!questions.at(i).isObject())
            Fail(JsonFile, where, "expected an object");
        RequireKnown(JsonFile, q, where,
                     {"id", "topic", "group", "question", "answers", "correct", "picture", "official", "explanation",
                      "translation", "identity"});
        for (const char* szKey : {"id", "topic", "question", "answers", "correct"})
            if (!q.contains(QLatin1String(szKey)))
                Fail(JsonFile, where, "\"" + std::string(szKey) + "\" missing");
        TBankFile2::TContent::TStatement s;
        s.nId = Int(JsonFile, q.value("id"), where, "id");
        s.nTopicId = Int(JsonFile, q.value("topic"), where, "topic");
        if (s.nTopicId < 1 || s.nTopicId > static_cast<int32_t>(content.Chapters.size()))
            Fail(JsonFile, where, "\"topic\": expected 1.." + std::to_string(content.Chapters.size()));
        if (q.contains("group"))
        {
            // Groups count from 1 within the question's own topic, and 0 stands for none: a topic
            // with two groups accepts 0, 1 and 2. The topic check above has to come first, as
            // nTopicId - 1 is used as an index here.
            s.nGroupId = Int(JsonFile, q.value("group"), where, "group");
            const auto nGroups =
                static_cast<int32_t>(content.Chapters[static_cast<std::size_t>(s.nTopicId - 1)].Groups.size());
            if (s.nGroupId < 0 || s.nGroupId > nGroups)
                Fail(JsonFile, where, "\"group\": expected 0.." + std::to_string(nGroups));
        }
        s.Question = Text(JsonFile, q.value("question"), where, "question");
        const QJsonArray answers = q.value("answers").toArray();
        // DBANSWERS bounds the index in the loop below. An answer may be an empty text, which
        // keeps its place in the numbering.
        if (!q.value("answers").isArray() || answers.size() > DBANSWERS)
            Fail(JsonFile, where, "\"answers\": expected up to five texts");
        for (qsizetype a = 0; a < answers.size(); ++a)
            s.Answers[static_cast<std::size_t>(a)] = Text(JsonFile, answers.at(a), where, "answers");
        if (!q.value("correct").isArray())
            Fail(JsonFile, where, "\"correct\": expected an array of answer numbers");
        for (const QJsonValue& c : q.value("correct").toArray())
        {
            const int32_t n = Int(JsonFile, c, where, "correct");
            // Needs the answers filled in already. The range tests come first so that n - 1 is a
            // valid index when the text is looked at. With answers ["A", "", "C"], 3 is accepted,
            // 2 is refused as empty and 4 as out of range.
            if (n < 1 || n > answers.size() || s.Answers[static_cast<std::size_t>(n - 1)].empty())
                Fail(JsonFile, where, "\"correct\": " + std::to_string(n) + " names no written answer");
            // A flag for each answer, so naming one twice, as in [2, 2], changes nothing.
            s.bCorrect[static_cast<std::size_t>(n - 1)] = 1;
        }
        if (q.contains("picture"))
        {
            const std::string name = q.value("picture").toString().toStdString();
            if (!q.value("picture").isString() || name.empty())
                Fail(JsonFile, where, "\"picture\": expected a file name");
            // The number offered is the index the figure will get if it is pushed below. For a
            // name already known emplace keeps the old entry: a.jpg, b.jpg, a.jpg give 0, 1, 0,
            // and the third reads no file. Names are compared as spelt.
            const auto [it, bNew] = figureOf.emplace(name, static_cast<int32_t>(content.Figures.size()));
            if (bNew)
            {
                const TFileBytes picture = ReadRegularFile(folder / PathFromText(name), MAXFIGUREBYTES);
                if (picture.Fault != TFileFault::None || picture.bTooLarge)
                    Fail(JsonFile, where, "\"picture\" " + JsonQuoteUtf8(name) + ": cannot read it");
                TBankFile2::TContent::TFigure figure;
                try
                {
                    // Decoding proves the picture readable and gives its size; the pixels are then
                    // dropped, and the file's own bytes are stored unchanged.
                    const TDecodedImage image =
                        DecodeJpeg(reinterpret_cast<const uint8_t*>(picture.Bytes.data()), picture.Bytes.size());
                    figure.nWidth = image.nWidth;
                    figure.nHeight = image.nHeight;
                }
                catch (const EInvalidGraphic& e)
                {
                    Fail(JsonFile, where,
                         "\"picture\" " + JsonQuoteUtf8(name) + ": not a decodable JPEG picture (" + e.Message() + ")");
                }
                figure.Jpeg = picture.Bytes;
                content.Figures.push_back(std::move(figure));
            }
            s.nFigure = it->second;
        }
        if (q.contains("official"))
            s.OfficialNumber = Text(JsonFile, q.value("official"), where, "official");
        if (q.contains("explanation"))
            s.Explanation = Text(JsonFile, q.value("explanation"), where, "explanation");
        if (q.contains("translation"))
        {
            const QJsonObject t = q.value("translation").toObject();
            if (!q.value("translation").isObject())
                Fail(JsonFile, where, "\"translation\": expected {\"language\", \"question\", \"explanation\"}");
            RequireKnown(JsonFile, t, where + ": \"translation\"", {"language", "question", "explanation"});
            if (t.contains("language"))
                s.TranslationLanguage = Text(JsonFile, t.value("language"), where, "language");
            if (t.contains("question"))
                s.TranslationQuestion = Text(JsonFile, t.value("question"), where, "question");
            if (t.contains("explanation"))
                s.TranslationExplanation = Text(JsonFile, t.value("explanation"), where, "explanation");
        }
        if (q.contains("identity"))
        {
            const std::optional<TRecordKey::TFingerprint> identity =
                TRecordKey::FromHex(q.value("identity").toString().toStdString());
            if (!q.value("identity").isString() || !identity)
                Fail(JsonFile, where, "\"identity\": expected 32 hexadecimal digits");
            s.Identity = *identity;
        }
        content.Statements.push_back(std::move(s));
    }
    // The first time Output is touched: a fault in the source has thrown before this and leaves it
    // alone.
    TBankFile2::Write(Output, content);
}

void Dump(const TBankFile2::TView& Bank, const std::filesystem::path& Folder, const std::filesystem::path& Target)
{
    // Files go to Folder, but a failed write is reported with the path under Target, the place the
    // caller asked for; reason and errno are passed on.
    const auto write = [&](const std::string& Name, std::string_view Bytes)
    {
        try
        {
            WriteFileAtomically(Folder / PathFromText(Name), Bytes);
        }
        catch (const EWriteError& e)
        {
            throw EWriteError(PathText(Target / PathFromText(Name)), e.Reason(), e.Errno());
        }
    };
    std::string json = "{\n    \"topics\": [";
    for (std::size_t k = 0; k < Bank.Chapters.size(); ++k)
        json += std::string(k ? "," : "") + "\n        " + Quote(Bank.Chapters[k].Name);
    json += Bank.Chapters.empty() ? "],\n" : "\n    ],\n";
    bool bGroups = false;
    for (const TBankFile2::TView::TChapter& chapter : Bank.Chapters)
        bGroups = bGroups || !chapter.Groups.empty();
    // Written when at least one chapter has groups, and then with a list for every chapter, empty
    // ones too, so that positions match the topics. Chapters with none and two groups give [] and
    // ["A", "B"].
    if (bGroups)
    {
        json += "    \"groups\": [";
        for (std::size_t k = 0; k < Bank.Chapters.size(); ++k)
        {
            json += std::string(k ? "," : "") + "\n        [";
            for (std::size_t g = 0; g < Bank.Chapters[k].Groups.size(); ++g)
                json += std::string(g ? ", " : "") + Quote(Bank.Chapters[k].Groups[g]);
            json += "]";
        }
        json += "\n    ],\n";
    }
    if (!Bank.Credit.empty())
        json += "    \"credit\": " + Quote(Bank.Credit) + ",\n";
    if (!Bank.Figures.empty())
        std::filesystem::create_directories(Folder / "pictures");
    for (std::size_t f = 0; f < Bank.Figures.size(); ++f)
        write(FigureName(f), Bank.Figures[f].Jpeg);
    json += "    \"questions\": [";
    for (std::size_t i = 0; i < Bank.Questions.size(); ++i)
    {
        const TQuestion& q = Bank.Questions[i];
        json += std::string(i ? "," : "") + "\n        {\n";
        json += "            \"id\": " + std::to_string(q.nId) + ",\n";
        json += "            \"topic\": " + std::to_string(q.nTopicId) + ",\n";
        if (q.nGroupId != 0)
            json += "            \"group\": " + std::to_string(q.nGroupId) + ",\n";
        json += "            \"question\": " + Quote(q.Question) + ",\n";
        // Cuts empty answers from the end only; one in the middle stays, or the numbers in
        // "correct" would no longer fit. "A", "", "C", "", "" leaves 3 and is written as ["A", "",
        // "C"].
        std::size_t nAnswers = DBANSWERS;
        while (nAnswers > 0 && q.Answers[nAnswers - 1].empty())
            --nAnswers;
        json += "            \"answers\": [";
        for (std::size_t a = 0; a < nAnswers; ++a)
            json += std::string(a ? ", " : "") + Quote(q.Answers[a]);
        json += "],\n            \"correct\": [";
        bool bFirst = true;
        for (std::size_t a = 0; a < DBANSWERS; ++a)
            if (q.bCorrect[a] != 0)
            {
                json += std::string(bFirst ? "" : ", ") + std::to_string(a + 1);
                bFirst = false;
            }
        // No comma here: each optional field below brings its own in front, so that the object
        // ends properly whichever are present.
        json += "]";
        if (q.nFigure >= 0)
            json += ",\n            \"picture\": \"" + FigureName(static_cast<std::size_t>(q.nFigure)) + "\"";
        if (!q.OfficialNumber.empty())
            json += ",\n            \"official\": " + Quote(q.OfficialNumber);
        if (!q.Explanation.empty())
            json += ",\n            \"explanation\": " + Quote(q.Explanation);
        if (!q.Translation.Language.empty() || !q.Translation.Question.empty() || !q.Translation.Explanation.empty())
            json += ",\n            \"translation\": {\"language\": " + Quote(q.Translation.Language) +
                    ", \"question\": " + Quote(q.Translation.Question) +
                    ", \"explanation\": " + Quote(q.Translation.Explanation) + "}";
        if (q.Identity != std::array<uint8_t, 16>{})
            json += ",\n            \"identity\": \"" + Hex(q.Identity) + "\"";
        json += "\n        }";
    }
    json += Bank.Questions.empty() ? "]\n}\n" : "\n    ]\n}\n";
    // Comes after the figures, so a failure among them ends the dump before a bank.json naming
    // them is written.
    write("bank.json", json);
}

} // namespace TBankSource2
