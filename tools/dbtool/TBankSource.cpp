// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBankSource.h"

#include "bank/TBankFile2.h"
#include "bank/TDbFileWriter.h"
#include "bank/TRecordKey.h"
#include "import/JsonReader.h"
#include "import/JsonText.h"
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"
#include "platform/text/TextConversions.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>

namespace
{

// Checks a JSON question bank with its pictures and turns it into a database file or an in-memory
// image. Read and Build both run Parse, which goes over the text twice: the first pass checks it,
// counts the questions and picks the format, the second converts the questions one by one.
// First-format records go out through the caller's Begin and Add; second-format content gathers in
// m_Content, which Build writes afterwards. m_bFormat2 and m_nTopicNames carry what was found to
// the later steps, so the topics have to be read before the questions.
std::string Quoted(const std::string& Key)
{
    return "\"" + Key + "\"";
}

// A source file's bytes, or Error saying why it cannot be read. A file over nLimit comes back
// empty with nSize its size, for the caller's own message.
std::string ReadWholeFile(const std::filesystem::path& FileName, uint64_t nLimit, uint64_t& nSize, std::string& Error)
{
    TFileBytes file = ReadRegularFile(FileName, nLimit);
    nSize = file.nSize;
    switch (file.Fault)
    {
    case TFileFault::Open:
    case TFileFault::Read: Error = SystemErrorText(file.nErrno); break;
    case TFileFault::NotRegular: Error = NOTREGULARFILE; break;
    case TFileFault::None: break;
    }
    // Bytes is a member, not a whole local variable, so without std::move it would be copied.
    return std::move(file.Bytes);
}

// A folder stands for the bank.json inside it. When the path cannot be examined, is_directory
// gives false and the path is kept as it is, so the fault is told when the file is opened.
std::filesystem::path SourceFile(const std::filesystem::path& Source)
{
    std::error_code ec;
    return std::filesystem::is_directory(Source, ec) ? Source / "bank.json" : Source;
}

} // namespace

// Picture names are resolved against m_Folder, not the working directory: "src/bank.json" gives
// "src". A bare "bank.json" has no parent path, hence ".".
TBankSource::TBankSource(const std::filesystem::path& JsonFile)
    : m_JsonFile(JsonFile), m_Folder(JsonFile.has_parent_path() ? JsonFile.parent_path() : ".")
{
}

// Builds "file: place: what", leaving the place out when Where is empty. It always throws, and the
// callers count on that: the code after a failed check uses the value as good.
void TBankSource::Fail(const std::string& Where, const std::string& What) const
{
    throw Exception(PathText(m_JsonFile) + ": " + (Where.empty() ? "" : Where + ": ") + What);
}

// Names are compared exactly, letter case included, and the first unknown one ends the reading.
void TBankSource::RequireKnownKeys(const QJsonObject& Object, const std::string& Where,
                                   std::initializer_list<const char*> Keys) const
{
    // A misspelt optional field would otherwise vanish without a word.
    for (auto it = Object.begin(); it != Object.end(); ++it)
    {
        bool bKnown = false;
        for (const char* szKey : Keys)
            bKnown = bKnown || it.key() == QLatin1String(szKey);
        if (!bKnown)
            Fail(Where, "unknown field " + JsonQuote(Utf16View(it.key())));
    }
}

// JSON numbers arrive as doubles, so 12.0 passes, while 1.5 is refused because its floor is 1. The
// range is checked before the cast, which would be undefined for a value such as 3000000000.
int32_t TBankSource::ToInt32(const QJsonValue& Value, const std::string& Where, const std::string& Label) const
{
    if (Value.isUndefined())
        Fail(Where, Label + " missing");
    const double d = Value.toDouble();
    if (!Value.isDouble() || std::floor(d) != d || d < INT32_MIN || d > INT32_MAX)
        Fail(Where, Label + ": expected a whole number from " + std::to_string(INT32_MIN) + " to " +
                        std::to_string(INT32_MAX));
    return static_cast<int32_t>(d);
}

// Same test as ToInt32 with a narrower range. A missing value is not a number either, so it gets
// the same message as a wrong one.
uint8_t TBankSource::ToByte(const QJsonValue& Value, const std::string& Where, const std::string& Label) const
{
    const double d = Value.toDouble();
    if (!Value.isDouble() || std::floor(d) != d || d < 0 || d > 255)
        Fail(Where, Label + ": expected a byte value from 0 to 255");
    return static_cast<uint8_t>(d);
}

// The length is counted in UTF-16 units, as the first format's fields are, so a character outside
// the basic plane counts as two. Callers for the second format pass SIZE_MAX, which means no
// limit.
std::u16string TBankSource::ToText(const QJsonValue& Value, const std::string& Where, const std::string& Label,
                                   std::size_t nMaxUnits) const
{
    if (Value.isUndefined())
        Fail(Where, Label + " missing");
    if (!Value.isString())
        Fail(Where, Label + ": expected a text");
    std::u16string out = ToUtf16(Value.toString());
    if (out.size() > nMaxUnits)
        Fail(Where, Label + ": text longer than " + std::to_string(nMaxUnits) + " UTF-16 units (" +
                        std::to_string(out.size()) + ")");
    // The file ends a text at its first NUL: anything after one would be lost.
    if (out.find(u'\0') != std::u16string::npos)
        Fail(Where, Label + ": text contains a NUL character");
    return out;
}

// Returns the file's bytes unchanged; decoding, when asked for, is only a check. Picture faults
// carry both the field and the name given in the source.
std::vector<uint8_t> TBankSource::ReadPicture(const QJsonValue& Value, const std::string& Where,
                                              const std::string& Label, bool bMustDecode, std::size_t nMaxBytes) const
{
    if (!Value.isString() || Value.toString().isEmpty())
        Fail(Where, Label + ": expected a file name");
    const std::string name = Value.toString().toStdString();
    const std::filesystem::path path = m_Folder / PathFromText(name);
    uint64_t nSize = 0;
    std::string error;
    const std::string bytes = ReadWholeFile(path, nMaxBytes, nSize, error);
    const std::string place = Label + " " + JsonQuoteUtf8(name);
    if (!error.empty())
        Fail(Where, place + ": cannot read " + PathText(path) + ": " + error);
    // A file over the limit comes back with no error and no bytes, so this has to be tested before
    // the bytes are used, or the picture would pass for an empty one.
    if (nSize > nMaxBytes)
        Fail(Where, place + ": " + std::to_string(nSize) + " bytes, at most " + std::to_string(nMaxBytes));
    std::vector<uint8_t> out(bytes.begin(), bytes.end());
    if (bMustDecode)
    {
        // The decoded image is dropped. Only EInvalidGraphic is reworded with the question's
        // place; other exceptions go on to the caller unchanged.
        try
        {
            DecodeJpeg(out.data(), out.size());
        }
        catch (const EInvalidGraphic& e)
        {
            Fail(Where, place + ": not a decodable JPEG picture (" + e.Message() + ")");
        }
    }
    return out;
}

// For the first format, Begin is called once, when Header is complete, and then Add for each
// record. For the second format neither is called: the result is left in m_Content and m_bFormat2
// is set, which the caller must look at afterwards.
void TBankSource::Parse(TDBHeader& Header, const std::function<void()>& Begin, const TRecordSink& Add)
{
    TRegularFile file = OpenRegularFile(m_JsonFile);
    switch (file.Fault)
    {
    case TFileFault::Open:
    case TFileFault::Read: Fail("", "cannot read: " + SystemErrorText(file.nErrno));
    case TFileFault::NotRegular: Fail("", std::string("cannot read: ") + NOTREGULARFILE);
    case TFileFault::None: break;
    }
    // The reader works on the handle that file owns, so file has to stay alive for both passes.
    TJsonReader json(file.pFile.get(), PathText(m_JsonFile));

    // First pass: the whole text is checked, and everything but the questions kept, so that the
    // topics are known whatever the order of the keys; the questions are only counted.
    QJsonObject top;
    int64_t nQuestions = 0;
    // The rest of the text is still read before the complaint, so that broken JSON is told ahead
    // of a wrong top-level value.
    if (json.PeekValue() != '{')
    {
        json.SkipValue();
        json.End();
        Fail("", "expected a JSON object with \"topics\" and \"questions\"");
    }
    json.BeginObject();
    QString key;
    while (json.NextMember(key))
    {
        // A "questions" that is not an array falls to the other branch and is kept as it is, so
        // that the later check can refuse it by type.
        if (key == QLatin1String("questions") && json.PeekValue() == '[')
        {
            // Each question is looked at once, for what only the second format holds.
            json.BeginArray();
            // ReadValue both fetches the question and moves the reader on, so the call has to stay
            // left of the ||. With m_bFormat2 first, the reading would stop as soon as one
            // question had set it.
            for (; json.NextElement(); ++nQuestions)
                m_bFormat2 = QuestionNeedsFormat2(json.ReadValue()) || m_bFormat2;
            // The empty array only shows that the key was there with the right type; the number of
            // questions is in nQuestions.
            top.insert(key, QJsonArray());
        }
        else
            top.insert(key, json.ReadValue());
    }
    json.End();
    RequireKnownKeys(top, "", {"topics", "questions", "raw", "credit"});

    // The explanations' source and licence are kept by the second format alone.
    m_bFormat2 = TopicsNeedFormat2(top.value("topics")) || top.contains("credit") || m_bFormat2;
    if (top.contains("credit"))
        m_Content.Credit = ToText(top.value("credit"), "", Quoted("credit"), SIZE_MAX);
    // The choice holds for the whole source: one long answer in a single question is enough to
    // move every question to the second format. The header fields under "raw" have no place there,
    // so they are refused rather than dropped.
    if (m_bFormat2)
    {
        if (top.contains("raw"))
            Fail("", "\"raw\": the first format's fields, in a source that needs the second format");
        ParseFormat2(json, top.value("topics"), top.value("questions"), nQuestions);
        return;
    }
    // Fills the header's topic names and m_nTopicNames, against which ReadQuestion checks topic
    // numbers in the second pass.
    ReadTopics(top.value("topics"), Header);

    const QJsonValue questions = top.value("questions");
    if (questions.isUndefined())
        Fail("", "\"questions\" missing");
    if (!questions.isArray())
        Fail("", "\"questions\": expected an array");
    // Keeps the cast below from changing the count, which the header stores in 32 bits.
    if (nQuestions > static_cast<int64_t>(INT32_MAX))
        Fail("", "\"questions\": too many questions");
    // Set before "raw" is read, since "raw" may put another number in its place.
    Header.nRecords = static_cast<int32_t>(nQuestions);

    const QJsonValue raw = top.value("raw");
    if (!raw.isUndefined())
    {
        if (!raw.isObject())
            Fail("", "\"raw\": expected an object");
        ReadRaw(raw.toObject(), Header);
    }
    // Called only now because Build writes the header here. From this point Header must not
    // change.
    Begin();

    // Second pass: one question in memory at a time.
    json.Rewind();
    json.BeginObject();
    // One record on the heap serves for all questions. Add gets a reference to it, and the next
    // question overwrites it, so a sink has to copy or write the record before returning.
    auto pRecord = std::make_unique<TDBRecord>();
    int64_t nRead = 0;
    while (json.NextMember(key))
    {
        if (key != QLatin1String("questions"))
        {
            json.SkipValue();
            continue;
        }
        json.BeginArray();
        for (; json.NextElement(); ++nRead)
        {
            // ReadQuestion sets only what the source gives and takes zero to mean "not yet set".
            // Without the clearing, answers, flags and picture bytes of the previous question
            // would show through.
            std::memset(pRecord.get(), 0, sizeof(TDBRecord));
            ReadQuestion(json.ReadValue(), static_cast<std::size_t>(nRead), *pRecord);
            Add(*pRecord);
        }
    }
    // Compared with the first pass's own count and not with Header.nRecords, which "raw" may have
    // replaced on purpose.
    if (nRead != nQuestions)
        Fail("", "the file changed while it was read");
}

// Collects the records in memory, so Begin has nothing to do and push_back takes the copy that the
// reused record calls for. A second-format source is refused only after Parse, so faults in the
// source itself are told first.
TBankImage TBankSource::Read(const std::filesystem::path& Source)
{
    TBankImage image;
    TBankSource source(SourceFile(Source));
    source.Parse(
        *image.pHeader, [] {}, [&image](const TDBRecord& Record) { image.Records.push_back(Record); });
    if (source.m_bFormat2)
        source.Fail("", "the source needs the second format, which has no records of the first");
    return image;
}

// The writer is created inside Begin, and Add relies on Parse calling Begin first. A source
// without questions still gets its Begin, so there is a writer to commit; a second-format source
// gets none, which is why that branch returns before Commit.
void TBankSource::Build(const std::filesystem::path& Source, const std::filesystem::path& Output)
{
    const std::unique_ptr<TDBHeader> pHeader = NewDbHeader();
    // The output is opened only once the source's text is known to be good, so that a fault in
    // it is told before any about the output.
    std::optional<TDbFileWriter> file;
    TBankSource source(SourceFile(Source));
    source.Parse(
        *pHeader, [&] { file.emplace(Output, *pHeader); }, [&file](const TDBRecord& Record) { file->Write(&Record); });
    if (source.m_bFormat2)
    {
        // The second format is written whole: it holds each figure once, which needs every question.
        TBankFile2::Write(Output, source.m_Content);
        return;
    }
    // The header was complete when it was written: the first pass counted the questions.
    file->Commit();
}

// Says whether the topics exceed what the first format can hold: too many, a name too long, or a
// topic written as an object. A name of exactly DBTEXTLENGTH units still fits. Values of a wrong
// type do not decide anything here; the reading of the topics refuses them.
bool TBankSource::TopicsNeedFormat2(const QJsonValue& Topics) const
{
    if (!Topics.isArray())
        return false;
    const QJsonArray list = Topics.toArray();
    if (list.size() > DBMAXTOPICS)
        return true;
    for (const QJsonValue& topic : list)
        if (topic.isObject() || (topic.isString() && topic.toString().size() > DBTEXTLENGTH))
            return true;
    return false;
}

// Looks only for what the first format has no room for and reports no faults: wrong types are
// passed over and left to ReadQuestion or ReadQuestion2, whichever the outcome selects.
bool TBankSource::QuestionNeedsFormat2(const QJsonValue& Question) const
{
    if (!Question.isObject())
        return false;
    const QJsonObject q = Question.toObject();
    // The key's presence decides, whatever its value, so even a null "group" selects the second
    // format and is then refused there.
    for (const char* szKey : {"group", "official", "explanation", "translation", "identity"})
        if (q.contains(QLatin1String(szKey)))
            return true;
    if (q.value("question").isString() && q.value("question").toString().size() > DBTEXTLENGTH)
        return true;
    // toArray gives an empty array for a value of another type, so the loop does not run for it.
    for (const QJsonValue& answer : q.value("answers").toArray())
        if (answer.isString() && answer.toString().size() > DBTEXTLENGTH)
            return true;
    if (q.value("picture").isString())
    {
        std::error_code ec;
        // Only the size is asked for; the picture is not read. If the file is missing, ec is set
        // and the picture has no say in the format; ReadPicture tells the fault later with the
        // question's place.
        const auto nSize =
            std::filesystem::file_size(m_Folder / PathFromText(q.value("picture").toString().toStdString()), ec);
        if (!ec && nSize > static_cast<uintmax_t>(DBMAXIMAGESIZE))
            return true;
    }
    return false;
}

// Fills m_Content, chapters first, because a question's topic and group numbers are checked
// against them. Parse has already been through the text, so the questions are read here for the
// second time.
void TBankSource::ParseFormat2(TJsonReader& Json, const QJsonValue& Topics, const QJsonValue& Questions,
                               int64_t nQuestions)
{
    if (Topics.isUndefined())
        Fail("", "\"topics\" missing");
    if (!Topics.isArray())
        Fail("", "\"topics\": expected an array of topic names");
    const QJsonArray list = Topics.toArray();
    for (qsizetype k = 0; k < list.size(); ++k)
    {
        const std::string label = "\"topics\"[" + std::to_string(k) + "] (topic " + std::to_string(k + 1) + ")";
        TBankFile2::TContent::TChapter chapter;
        // A topic may be a plain name or an object with a name and optional groups. Both forms may
        // stand in one list; a plain name leaves Groups empty, so its questions cannot give a
        // "group".
        if (list.at(k).isObject())
        {
            const QJsonObject topic = list.at(k).toObject();
            RequireKnownKeys(topic, label, {"name", "groups"});
            chapter.Name = ToText(topic.value("name"), label, Quoted("name"), SIZE_MAX);
            if (topic.contains("groups"))
            {
                if (!topic.value("groups").isArray())
                    Fail(label, "\"groups\": expected an array of group names");
                const QJsonArray groups = topic.value("groups").toArray();
                for (qsizetype g = 0; g < groups.size(); ++g)
                    chapter.Groups.push_back(
                        ToText(groups.at(g), label, "\"groups\"[" + std::to_string(g) + "]", SIZE_MAX));
            }
        }
        else
            chapter.Name = ToText(list.at(k), "", label, SIZE_MAX);
        m_Content.Chapters.push_back(std::move(chapter));
    }
    // The highest topic number a question may use; it has to be set before the first
    // ReadQuestion2.
    m_nTopicNames = m_Content.Chapters.size();
    if (Questions.isUndefined())
        Fail("", "\"questions\" missing");
    if (!Questions.isArray())
        Fail("", "\"questions\": expected an array");

    Json.Rewind();
    Json.BeginObject();
    QString key;
    int64_t nRead = 0;
    std::map<std::string, int32_t> figureOf; // a picture named twice is one figure
    while (Json.NextMember(key))
    {
        if (key != QLatin1String("questions"))
        {
            Json.SkipValue();
            continue;
        }
        Json.BeginArray();
        for (; Json.NextElement(); ++nRead)
            ReadQuestion2(Json.ReadValue(), static_cast<std::size_t>(nRead), figureOf);
    }
    if (nRead != nQuestions)
        Fail("", "the file changed while it was read");
}

// Turns one question into a statement at the end of m_Content.Statements. FigureOf lives across
// the calls and maps picture names to places in m_Content.Figures.
void TBankSource::ReadQuestion2(const QJsonValue& Value, std::size_t nIndex, std::map<std::string, int32_t>& FigureOf)
{
    std::string where = "question at index " + std::to_string(nIndex);
    if (!Value.isObject())
        Fail(where, "expected an object");
    const QJsonObject q = Value.toObject();
    TBankFile2::TContent::TStatement s;
    // The id is read before the other checks so that they can name it: for id 7 at index 0 the
    // place changes from "question at index 0" to "question 7 (index 0)".
    s.nId = ToInt32(q.value("id"), where, Quoted("id"));
    where = "question " + std::to_string(s.nId) + " (index " + std::to_string(nIndex) + ")";
    RequireKnownKeys(q, where,
                     {"id", "topic", "group", "question", "answers", "correct", "picture", "official", "explanation",
                      "translation", "identity"});
    s.nTopicId = ToInt32(q.value("topic"), where, Quoted("topic"));
    if (s.nTopicId < 1 || static_cast<std::size_t>(s.nTopicId) > m_nTopicNames)
        Fail(where, "\"topic\": " + std::to_string(s.nTopicId) + " is not in the topic list (1.." +
                        std::to_string(m_nTopicNames) + ")");
    if (q.contains("group"))
    {
        s.nGroupId = ToInt32(q.value("group"), where, Quoted("group"));
        // Groups are numbered from 1 within their own topic: if topic 2 has three groups, its
        // questions may give 1 to 3. The topic was checked above, which keeps this index in range.
        const std::size_t nGroups = m_Content.Chapters[static_cast<std::size_t>(s.nTopicId - 1)].Groups.size();
        if (s.nGroupId < 1 || static_cast<std::size_t>(s.nGroupId) > nGroups)
            Fail(where, "\"group\": " + std::to_string(s.nGroupId) + " is not a group of topic " +
                            std::to_string(s.nTopicId) + " (1.." + std::to_string(nGroups) + ")");
    }
    s.Question = ToText(q.value("question"), where, Quoted("question"), SIZE_MAX);
    const QJsonValue answers = q.value("answers");
    if (!answers.isArray())
        Fail(where, answers.isUndefined() ? "\"answers\" missing" : "\"answers\": expected an array of texts");
    const QJsonArray answerList = answers.toArray();
    // Answers is indexed by position below, so the bound has to be checked before the loop. Fewer
    // answers are accepted.
    if (answerList.size() > DBANSWERS)
        Fail(where,
             "\"answers\": " + std::to_string(answerList.size()) + " answers, at most " + std::to_string(DBANSWERS));
    for (qsizetype a = 0; a < answerList.size(); ++a)
        s.Answers[static_cast<std::size_t>(a)] =
            ToText(answerList.at(a), where, "\"answers\"[" + std::to_string(a) + "]", SIZE_MAX);
    const QJsonValue correct = q.value("correct");
    if (!correct.isArray())
        Fail(where, correct.isUndefined() ? "\"correct\" missing" : "\"correct\": expected an array of answer numbers");
    // The source counts answers from 1 and the flags from 0: [1, 3] sets flags 0 and 2. The
    // answers have to be stored by now, since one without text cannot be marked correct.
    for (const QJsonValue& v : correct.toArray())
    {
        const int32_t n = ToInt32(v, where, Quoted("correct"));
        if (n < 1 || n > DBANSWERS)
            Fail(where,
                 "\"correct\": " + std::to_string(n) + " is not an answer number 1.." + std::to_string(DBANSWERS));
        if (s.bCorrect[static_cast<std::size_t>(n - 1)])
            Fail(where, "\"correct\": answer " + std::to_string(n) + " listed twice");
        if (s.Answers[static_cast<std::size_t>(n - 1)].empty())
            Fail(where, "\"correct\": answer " + std::to_string(n) + " is empty");
        s.bCorrect[static_cast<std::size_t>(n - 1)] = 1;
    }
    if (q.contains("picture"))
    {
        // A value that is not a text gives an empty name here, which goes on to ReadPicture to be
        // refused.
        const std::string name = q.value("picture").toString().toStdString();
        const auto it = FigureOf.find(name);
        // Figures are shared by name as written, not by content: the same file named in two ways
        // is stored twice.
        if (it != FigureOf.end() && !name.empty())
            s.nFigure = it->second;
        else
        {
            const std::vector<uint8_t> picture =
                ReadPicture(q.value("picture"), where, Quoted("picture"), true, TBankFile2::MAXFIGUREBYTES);
            // ReadPicture hands back only the bytes, so the picture is decoded once more for the
            // width and height stored with it.
            const TDecodedImage image = DecodeJpeg(picture.data(), picture.size());
            m_Content.Figures.push_back({std::string(picture.begin(), picture.end()), image.nWidth, image.nHeight});
            // The figure's index, counted from 0, taken after the push: the first picture gets 0.
            s.nFigure = static_cast<int32_t>(m_Content.Figures.size() - 1);
            FigureOf.emplace(name, s.nFigure);
        }
    }
    if (q.contains("official"))
        s.OfficialNumber = ToText(q.value("official"), where, Quoted("official"), SIZE_MAX);
    if (q.contains("explanation"))
        s.Explanation = ToText(q.value("explanation"), where, Quoted("explanation"), SIZE_MAX);
    // Language and question are required once a translation is given; only its explanation may be
    // left out. The longer place in the messages tells these fields from the question's own of the
    // same name.
    if (q.contains("translation"))
    {
        const std::string at = where + ": \"translation\"";
        if (!q.value("translation").isObject())
            Fail(at, "expected an object");
        const QJsonObject t = q.value("translation").toObject();
        RequireKnownKeys(t, at, {"language", "question", "explanation"});
        s.TranslationLanguage = ToText(t.value("language"), at, Quoted("language"), SIZE_MAX);
        s.TranslationQuestion = ToText(t.value("question"), at, Quoted("question"), SIZE_MAX);
        if (t.contains("explanation"))
            s.TranslationExplanation = ToText(t.value("explanation"), at, Quoted("explanation"), SIZE_MAX);
    }
    if (q.contains("identity"))
    {
        // A value that is not a text becomes nullopt, so it shares the message for digits that
        // FromHex does not accept.
        const auto identity = q.value("identity").isString()
                                  ? TRecordKey::FromHex(q.value("identity").toString().toStdString())
                                  : std::nullopt;
        if (!identity)
            Fail(where, "\"identity\": expected 32 hexadecimal digits");
        s.Identity = *identity;
    }
    m_Content.Statements.push_back(std::move(s));
}

// Lets a source set header fields that are otherwise derived, including counts that disagree with
// the lists. It must run after ReadTopics and after nRecords is set, or they would overwrite its
// values. m_nTopicNames is left alone, so "topic" is still checked against the real list.
void TBankSource::ReadRaw(const QJsonObject& Raw, TDBHeader& Header)
{
    const std::string where = "\"raw\"";
    RequireKnownKeys(Raw, where, {"signature", "nRecords", "nTopics"});
    if (Raw.contains("signature"))
    {
        const std::u16string signature = ToText(Raw.value("signature"), where, Quoted("signature"), DBSIGNATURELENGTH);
        // Only a signature the program accepts: a file it rejects is of no use.
        if (!AnsiSameText(Utf16ToAnsi(signature), DBSIGNATURE))
            Fail(where, "\"signature\": differs from the database signature by more than letter case");
        PutFieldText(Header.wszSignature, DBSIGNATURELENGTH, signature);
    }
    if (Raw.contains("nRecords"))
        Header.nRecords = ToInt32(Raw.value("nRecords"), where, Quoted("nRecords"));
    if (Raw.contains("nTopics"))
        Header.nTopics = ToInt32(Raw.value("nTopics"), where, Quoted("nTopics"));
}

// Stores the names in order, so a topic's number is its place in the list plus one; messages give
// both, as in "topics"[0] (topic 1).
void TBankSource::ReadTopics(const QJsonValue& Topics, TDBHeader& Header)
{
    if (Topics.isUndefined())
        Fail("", "\"topics\" missing");
    if (!Topics.isArray())
        Fail("", "\"topics\": expected an array of topic names");
    const QJsonArray list = Topics.toArray();
    // Guards the fixed array of names written below. Parse has already sent longer lists to the
    // second format.
    if (list.size() > DBMAXTOPICS)
        Fail("", "\"topics\": " + std::to_string(list.size()) + " topics, at most " + std::to_string(DBMAXTOPICS));
    for (qsizetype k = 0; k < list.size(); ++k)
    {
        const std::string label = "\"topics\"[" + std::to_string(k) + "] (topic " + std::to_string(k + 1) + ")";
        PutFieldText(Header.wszTopicNames[k], DBTEXTLENGTH, ToText(list.at(k), "", label, DBTEXTLENGTH));
    }
    // Kept apart from Header.nTopics, which "raw" may change.
    m_nTopicNames = static_cast<std::size_t>(list.size());
    Header.nTopics = static_cast<int32_t>(list.size());
}

// Fills Record, which must come in zeroed: answers not given stay empty, and the duplicate check
// on "correct" reads the flags it sets itself. Values under "raw" are put in last, by
// ReadQuestionRaw.
void TBankSource::ReadQuestion(const QJsonValue& Value, std::size_t nIndex, TDBRecord& Record)
{
    std::string where = "question at index " + std::to_string(nIndex);
    if (!Value.isObject())
        Fail(where, "expected an object");
    const QJsonObject q = Value.toObject();
    Record.nId = ToInt32(q.value("id"), where, Quoted("id"));
    where = "question " + std::to_string(Record.nId) + " (index " + std::to_string(nIndex) + ")";
    RequireKnownKeys(q, where, {"id", "topic", "question", "answers", "correct", "picture", "raw"});

    // Stays empty when the question has no "raw", so the contains checks below need no special
    // case.
    QJsonObject raw;
    if (q.contains("raw"))
    {
        if (!q.value("raw").isObject())
            Fail(where, "\"raw\": expected an object");
        raw = q.value("raw").toObject();
    }

    // A raw topic number is stored later and not compared with the topic list, which lets a record
    // hold a number outside it. Giving both is refused, since one would silently win over the
    // other.
    if (raw.contains("nTopicId"))
    {
        if (q.contains("topic"))
            Fail(where, "give either \"topic\" or \"raw\".\"nTopicId\", not both");
    }
    else
    {
        Record.nTopicId = ToInt32(q.value("topic"), where, Quoted("topic"));
        if (Record.nTopicId < 1 || static_cast<std::size_t>(Record.nTopicId) > m_nTopicNames)
            Fail(where, "\"topic\": " + std::to_string(Record.nTopicId) + " is not in the topic list (1.." +
                            std::to_string(m_nTopicNames) + ")");
    }

    PutFieldText(Record.wszQuestion, DBTEXTLENGTH,
                 ToText(q.value("question"), where, Quoted("question"), DBTEXTLENGTH));

    const QJsonValue answers = q.value("answers");
    if (answers.isUndefined())
        Fail(where, "\"answers\" missing");
    if (!answers.isArray())
        Fail(where, "\"answers\": expected an array of texts");
    const QJsonArray answerList = answers.toArray();
    if (answerList.size() > DBANSWERS)
        Fail(where,
             "\"answers\": " + std::to_string(answerList.size()) + " answers, at most " + std::to_string(DBANSWERS));
    for (qsizetype a = 0; a < answerList.size(); ++a)
        PutFieldText(Record.wszAnswer[a], DBTEXTLENGTH,
                     ToText(answerList.at(a), where, "\"answers\"[" + std::to_string(a) + "]", DBTEXTLENGTH));

    // Raw flags stand in for the list of answer numbers and skip its checks, so any byte value can
    // be kept and an answer without text can be flagged.
    if (raw.contains("bCorrect"))
    {
        if (q.contains("correct"))
            Fail(where, "give either \"correct\" or \"raw\".\"bCorrect\", not both");
    }
    else
    {
        const QJsonValue correct = q.value("correct");
        if (correct.isUndefined())
            Fail(where, "\"correct\" missing");
        if (!correct.isArray())
            Fail(where, "\"correct\": expected an array of answer numbers");
        for (const QJsonValue& v : correct.toArray())
        {
            const int32_t n = ToInt32(v, where, Quoted("correct"));
            if (n < 1 || n > DBANSWERS)
                Fail(where,
                     "\"correct\": " + std::to_string(n) + " is not an answer number 1.." + std::to_string(DBANSWERS));
            if (Record.bCorrect[n - 1])
                Fail(where, "\"correct\": answer " + std::to_string(n) + " listed twice");
            // Looks at the stored field, so the answers have to be written to Record before
            // "correct" is read.
            if (Record.wszAnswer[n - 1][0] == u'\0')
                Fail(where, "\"correct\": answer " + std::to_string(n) + " is empty");
            Record.bCorrect[n - 1] = 1;
        }
    }

    const bool bHasPicture = q.contains("picture");
    if (bHasPicture)
    {
        // No limit is passed, so the default in the method's declaration applies. It must not
        // exceed the size of ImageData, as std::copy checks nothing.
        const std::vector<uint8_t> picture = ReadPicture(q.value("picture"), where, Quoted("picture"), true);
        Record.bHasImage = 1;
        Record.nImageSize = static_cast<int32_t>(picture.size());
        std::copy(picture.begin(), picture.end(), Record.ImageData);
    }
    // Has to come last: its bHasImage and nImageSize replace the values just derived from the
    // picture.
    if (q.contains("raw"))
        ReadQuestionRaw(raw, where, bHasPicture, Record);
}

// Where names the question alone and where adds "raw" to it; the message about "picture" uses the
// first, as it concerns a field outside "raw".
void TBankSource::ReadQuestionRaw(const QJsonObject& Raw, const std::string& Where, bool bHasPicture, TDBRecord& Record)
{
    const std::string where = Where + ": \"raw\"";
    RequireKnownKeys(Raw, where, {"nTopicId", "bCorrect", "bHasImage", "nImageSize", "imageFile"});
    if (Raw.contains("nTopicId"))
        Record.nTopicId = ToInt32(Raw.value("nTopicId"), where, Quoted("nTopicId"));
    if (Raw.contains("bCorrect"))
    {
        const QJsonValue flags = Raw.value("bCorrect");
        // The flags go by position, so exactly DBANSWERS of them are required, unlike "answers",
        // which may be shorter.
        if (!flags.isArray() || flags.toArray().size() != DBANSWERS)
            Fail(where, "\"bCorrect\": expected an array of " + std::to_string(DBANSWERS) + " byte values");
        for (int a = 0; a < DBANSWERS; ++a)
            Record.bCorrect[a] = ToByte(flags.toArray().at(a), where, Quoted("bCorrect"));
    }
    if (Raw.contains("imageFile"))
    {
        if (bHasPicture)
            Fail(Where, "give either \"picture\" or \"raw\".\"imageFile\", not both");
        // The bytes need not be a decodable picture, and bHasImage is not set by them: it stays 0
        // unless given below.
        const std::vector<uint8_t> bytes = ReadPicture(Raw.value("imageFile"), where, Quoted("imageFile"), false);
        std::copy(bytes.begin(), bytes.end(), Record.ImageData);
        Record.nImageSize = static_cast<int32_t>(bytes.size());
    }
    if (Raw.contains("bHasImage"))
        Record.bHasImage = ToByte(Raw.value("bHasImage"), where, Quoted("bHasImage"));
    // Comes after imageFile so that a given size wins: a file of 500 bytes with nImageSize 800
    // stores the 500 bytes, leaves zeros after them and records 800.
    if (Raw.contains("nImageSize"))
        Record.nImageSize = ToInt32(Raw.value("nImageSize"), where, Quoted("nImageSize"));
}
