// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBankChecker.h"

#include "bank/TBankFile2.h"
#include "bank/TDataBanker.h"
#include "bank/TDbFileReader.h"
#include "bank/TQuizRules.h"
#include "import/JsonText.h"
#include "import/TQuestionImport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "platform/core/PathText.h"

#include <map>
#include <memory>

namespace
{

// How many warnings of one kind are printed in full: 25 of a kind give 20 lines and then "... and
// 5 more".
constexpr std::size_t MAXLINESPERKIND = 20;

// A candidate who ticks the same answer everywhere should not pass: a position that holds a correct
// answer in more than this share of the questions is reported. Below the minimum count of questions
// a share says little, so small banks are left alone.
constexpr int64_t MAXCORRECTSHAREPERCENT = 60;
constexpr int64_t MINQUESTIONSFORSHARE = 10;

std::string RecordName(int64_t nIndex, int32_t nId)
{
    return "record at index " + std::to_string(nIndex) + " (id " + std::to_string(nId) + ")";
}

// Picks the word by the number: 1 takes szOne, everything else szMany, so zero reads "0 records".
std::string Count(int64_t n, const char* szOne, const char* szMany)
{
    return std::to_string(n) + " " + (n == 1 ? szOne : szMany);
}

// The cards an import makes of true/false statements. Their answer positions carry a meaning
// ("Vero" first), so how often a position is right says nothing about guessing; a statements card
// holds one to three statements, and ticking none of them is right when all are false.
enum class TCardShape
{
    Choice,
    TrueFalse,
    Statements
};

// Decides which of the later checks apply to a question. The order matters: a text in the fourth
// or fifth answer settles it as Choice before the other shapes are tried, and what fits neither of
// them ends as Choice too, the shape with the strictest checks.
TCardShape ShapeOf(const TQuestion& r)
{
    if (!r.Answers[3].empty() || !r.Answers[4].empty())
        return TCardShape::Choice;
    if (TQuizRules::IsTrueFalse(r))
        return TCardShape::TrueFalse;
    const bool bFirst = !r.Answers[0].empty(), bSecond = !r.Answers[1].empty(), bThird = !r.Answers[2].empty();
    // The statements must fill the slots from the first without a gap: 1, 1-2 or 1-2-3. With 1 and
    // 3 alone, bSecond is false and bThird true, so the card counts as Choice and CheckQuestion
    // reports the gap.
    if (r.Question == IMPORTGROUPQUESTION && bFirst && (bSecond || !bThird))
        return TCardShape::Statements;
    return TCardShape::Choice;
}

} // namespace

// Makes one checker for one file, so warnings of two checks never mix. An Exception that ends the
// run, even halfway through the records, becomes CHECK_REJECTED here.
TBankChecker::TResult TBankChecker::Check(const std::filesystem::path& FileName, std::ostream& Out, std::ostream& Err)
{
    try
    {
        return TBankChecker(Out).Run(FileName);
    }
    catch (const Exception& e)
    {
        // The lines written so far come out before the message when both streams lead to the same
        // place.
        Out.flush();
        Err << "brivo-dbtool check: " << e.Message() << "\n";
        return CHECK_REJECTED;
    }
}

TBankChecker::TBankChecker(std::ostream& Out) : m_Out(Out) {}

// Keeps the text only while its kind has room but counts it in either case. Nothing is printed
// yet: the lines wait for PrintWarnings, so the facts of the report come first and the warnings
// after them.
void TBankChecker::Warn(TWarningKind Kind, const std::string& Text)
{
    if (m_Warnings[Kind].size() < MAXLINESPERKIND)
        m_Warnings[Kind].push_back(Text);
    ++m_nWarnings[Kind];
}

// Goes by the order of TWarningKind, not by the order in which the warnings were found, so the
// lines of one kind stand together. Moving an enumerator moves its lines in the report.
void TBankChecker::PrintWarnings()
{
    for (int k = 0; k < W_KINDS; ++k)
    {
        for (const std::string& line : m_Warnings[k])
            m_Out << "warning: " << line << "\n";
        if (m_nWarnings[k] > static_cast<int64_t>(m_Warnings[k].size()))
            m_Out << "warning: ... and " << m_nWarnings[k] - static_cast<int64_t>(m_Warnings[k].size())
                  << " more of the kind above\n";
    }
}

// Reports on a file of the first format and hands one of the second to RunFormat2. The header
// comes first, then the records one by one, then the totals in Finish. A wrong signature ends the
// check before a single warning is gathered, since the counts behind it would mean nothing.
TBankChecker::TResult TBankChecker::Run(const std::filesystem::path& FileName)
{
    TDbFileReader reader(FileName);
    const TDBHeader& header = reader.Header();
    m_Out << "file: " << PathText(FileName) << "\n";
    // The magic is looked for only in the bytes really read, and before the signature is judged,
    // because the two formats share nothing that the lines below could report on.
    if (TBankFile2::HasMagic(std::string_view(reinterpret_cast<const char*>(&header), reader.HeaderBytes())))
        return RunFormat2(FileName, reader.FileSize());
    m_Out << "size: " << reader.FileSize() << " bytes";
    if (reader.HeaderBytes() < DBHEADERSIZE)
        m_Out << " (a header is " << DBHEADERSIZE << ")\n";
    else
    {
        m_Out << " = header " << DBHEADERSIZE << " + " << Count(reader.WholeRecords(), "whole record", "whole records");
        if (reader.TailBytes() > 0)
            m_Out << " + " << reader.TailBytes() << " bytes of a partial record";
        m_Out << "\n";
    }

    const std::u16string_view signature = DBFieldText(header.wszSignature, DBSIGNATURELENGTH);
    if (!reader.SignatureAccepted())
    {
        m_Out << "signature: wrong: " << JsonQuote(signature) << "\n";
        m_Out << "result: rejected: the program does not open a file with this signature\n";
        return CHECK_REJECTED;
    }
    m_Out << "signature: " << (reader.SignatureExact() ? "ok" : "accepted (differs only in letter case)") << "\n";
    m_Out << "header: nRecords " << header.nRecords << ", nTopics " << header.nTopics << "\n";

    if (reader.HeaderBytes() < DBHEADERSIZE)
        Warn(W_HEADER, "the file ends inside its header (" + std::to_string(reader.HeaderBytes()) + " of " +
                           std::to_string(DBHEADERSIZE) + " bytes): the missing bytes read as zero");
    // nWhole is what the file holds, header.nRecords what it claims. A claim of 10 with 7 present
    // is reported as 7 read; a claim of 5 with 7 present as the last 2 ignored. Equal counts give
    // no warning.
    const int64_t nWhole = reader.WholeRecords();
    const int64_t nLoaded = reader.LoadedRecords();
    if (header.nRecords < 0)
        Warn(W_RECORDCOUNT, "nRecords is negative (" + std::to_string(header.nRecords) +
                                "): the program reads no record" +
                                (nWhole ? " of the " + std::to_string(nWhole) + " in the file" : ""));
    else if (header.nRecords > nWhole)
        Warn(W_RECORDCOUNT, "the header says " + Count(header.nRecords, "record", "records") + " but the file holds " +
                                Count(nWhole, "whole record", "whole records") + ": the program reads " +
                                std::to_string(nWhole));
    else if (header.nRecords < nWhole)
        Warn(W_RECORDCOUNT, "the file holds " + Count(nWhole, "whole record", "whole records") +
                                " but the header says " + std::to_string(header.nRecords) +
                                ": the program ignores the last " + std::to_string(nWhole - header.nRecords));
    if (reader.TailBytes() > 0)
        Warn(W_TAIL, std::to_string(reader.TailBytes()) +
                         " bytes after the last whole record: a partial record, which the program drops");

    const int nTopics = reader.LoadedTopics();
    if (header.nTopics > DBMAXTOPICS)
        Warn(W_TOPICCOUNT, "nTopics is " + std::to_string(header.nTopics) + ", more than the " +
                               std::to_string(DBMAXTOPICS) + " name slots: the program reads " +
                               std::to_string(DBMAXTOPICS) + " topics");
    else if (header.nTopics < 0)
        Warn(W_TOPICCOUNT, "nTopics is negative (" + std::to_string(header.nTopics) + "): the program reads no topic");

    // Each loaded record once, in file order, one record in memory at a time.
    auto pRecord = std::make_unique<TDBRecord>();
    // The tally has one place more than there are topics, so that a topic number from 1 to nTopics
    // is itself the index and place 0 stays unused.
    TQuestionTally tally(nTopics);
    for (int64_t i = 0; i < nLoaded; ++i)
    {
        reader.ReadRecord(i, *pRecord);
        CheckQuestion(i, QuestionOfRecord(*pRecord), nTopics, tally);
    }
    // Repeated ids and the shares of the positions are known only when the last question has been
    // counted. It must also come before Finish, which prints the warnings.
    FinishQuestions(tally);
    m_Out << "records read by the program: " << nLoaded << ", "
          << Count(tally.nPictures, "with a picture", "with a picture") << "\n";
    m_Out << "topics: " << nTopics << "\n";
    // These are views into the header that the reader holds, so the reader must live until Finish
    // returns.
    std::vector<std::u16string_view> names;
    for (int k = 1; k <= nTopics; ++k)
        names.push_back(DBFieldText(header.wszTopicNames[k - 1]));
    return Finish(names, tally);
}

// The same check for the second format, with the whole bank loaded at once. It feeds the same
// CheckQuestion, FinishQuestions and Finish, so a new rule about questions belongs there and
// reaches both formats.
TBankChecker::TResult TBankChecker::RunFormat2(const std::filesystem::path& FileName, uint64_t nSize)
{
    m_Out << "size: " << nSize << " bytes\n";
    TDataBanker bank;
    try
    {
        bank.Load(FileName);
    }
    catch (const EFileError& e)
    {
        // A bank that does not load is a finding about the file, so the reason goes into the
        // report itself and not to the error stream. The version is left out, as the load did not
        // get through.
        m_Out << "format: 2\n";
        m_Out << "result: rejected: " << e.Message() << "\n";
        return CHECK_REJECTED;
    }
    m_Out << "format: 2, version " << TBankFile2::VERSION << "\n";
    const int nTopics = static_cast<int>(bank.TopicNames().size());
    TQuestionTally tally(nTopics);
    for (int i = 0; i < bank.GetRecordCount(); ++i)
        CheckQuestion(i, bank.GetQuestion(i), nTopics, tally);
    FinishQuestions(tally);
    m_Out << "statements: " << bank.GetRecordCount() << ", "
          << Count(tally.nPictures, "with a picture", "with a picture") << ", "
          << Count(bank.GetFigureCount(), "figure", "figures") << "\n";
    m_Out << "chapters: " << nTopics << "\n";
    std::vector<std::u16string_view> names(bank.TopicNames().begin(), bank.TopicNames().end());
    return Finish(names, tally);
}

// Looks at one question by itself, warns of what is wrong with it at once, and adds to Tally what
// can be judged only over the whole bank. The number i is the position in the file, counted from
// 0; it names the question in warnings, because an id may be repeated.
void TBankChecker::CheckQuestion(int64_t i, const TQuestion& r, int nTopics, TQuestionTally& Tally)
{
    auto& topicCounts = Tally.TopicCounts;
    auto& positionsById = Tally.PositionsById;
    auto& nPictures = Tally.nPictures;
    auto& nNoTopic = Tally.nNoTopic;
    auto& nAnswerable = Tally.nAnswerable;
    auto& correctAt = Tally.CorrectAt;
    {
        const std::string name = RecordName(i, r.nId);
        // Only noted here; FinishQuestions warns of the ids that gathered more than one position.
        positionsById[r.nId].push_back(i);

        // Each question lands either in its topic's count or in nNoTopic, so the lines Finish
        // prints add up to the number of questions. The test also keeps a stray topic number from
        // indexing outside TopicCounts.
        if (r.nTopicId >= 1 && r.nTopicId <= nTopics)
            ++topicCounts[static_cast<std::size_t>(r.nTopicId)];
        else
        {
            ++nNoTopic;
            Warn(W_TOPICID, name + ": topic " + std::to_string(r.nTopicId) + " is outside 1.." +
                                std::to_string(nTopics) + ": the question belongs to no topic");
        }

        if (r.Question.empty())
            Warn(W_QUESTION, name + ": the question text is empty");
        const TCardShape shape = ShapeOf(r);
        // A card shows no box for an empty slot (a true/false statement has two answers), but a
        // question with one answer alone leaves nothing to choose, and a gap moves the keys.
        if (shape == TCardShape::Choice)
        {
            // The number of answers and the gaps are checked apart, since each finds what the
            // other misses. Answers 1 and 3 make two, which is enough, but leave a gap at 2.
            // Answer 3 alone fails both and gives two warnings.
            int nWritten = 0;
            for (int a = 0; a < 3; ++a)
                nWritten += !r.Answers[a].empty();
            if (nWritten < 2)
                Warn(W_ANSWERS, name + ": " + std::to_string(nWritten) +
                                    " of answers 1-3 written, and a question needs two to choose from");
            for (int a = 0; a < 2; ++a)
                if (r.Answers[a].empty() && !r.Answers[a + 1].empty())
                    Warn(W_ANSWERS, name + ": answer " + std::to_string(a + 1) + " is empty but answer " +
                                        std::to_string(a + 2) + " is written");
        }

        // Set by a flag other than 0 on answers 1-3, even by one above 1. Such a flag already has
        // its own warning, and the question is not reported a second time as having no correct
        // answer.
        bool bShownCorrect = false;
        for (int a = 0; a < DBANSWERS; ++a)
        {
            const std::string answer = "answer " + std::to_string(a + 1);
            if (r.bCorrect[a] > 1)
                Warn(W_FLAGS, name + ": the correct flag of " + answer + " is " + std::to_string(r.bCorrect[a]) +
                                  ", not 0 or 1: no answer of the candidate can match it");
            else if (r.bCorrect[a] == 1 && a < 3 && r.Answers[a].empty())
                Warn(W_ANSWERS, name + ": " + answer + " is marked correct but empty");
            if (r.bCorrect[a] != 0 && a < 3)
                bShownCorrect = true;
            // The fourth answer and those after it are not on the card, so a mark there is
            // reported whatever the first three say.
            if (r.bCorrect[a] != 0 && a >= 3)
                Warn(W_HIDDENCORRECT, name + ": " + answer +
                                          " is marked correct, but a card shows only answers 1-3: the question can "
                                          "never be answered right");
        }
        // A statements card with nothing marked is complete: each statement on it is false. A
        // true/false card gets no such exception, because one of its two answers must be right.
        if (!bShownCorrect && shape != TCardShape::Statements)
            Warn(W_NOCORRECT, name + ": no correct answer among answers 1-3 (the ones a card shows)");
        else if (bShownCorrect && shape == TCardShape::Choice)
        {
            // Only questions with a real choice enter the shares. One with two correct answers
            // adds to both positions but counts once in nAnswerable, so the three shares together
            // may pass 100 %.
            ++nAnswerable;
            for (int a = 0; a < 3; ++a)
                correctAt[static_cast<std::size_t>(a)] += r.bCorrect[a] != 0;
        }

        if (r.bHasImage)
        {
            ++nPictures;
            if (r.Picture.empty())
                Warn(W_PICTURESIZE, name + ": picture flag set but nImageSize is " +
                                        std::to_string(r.pRecord ? r.pRecord->nImageSize : 0) + ", outside 1.." +
                                        std::to_string(DBMAXIMAGESIZE) + ": no picture to show");
            // A shared figure is decoded once; a record's picture (read into one buffer after another) each time.
            else if (r.pRecord || Tally.Decoded.insert(r.Picture.data()).second)
            {
                try
                {
                    // The decoded image is dropped; all that counts is whether decoding throws. A
                    // shared figure that fails is therefore reported once, under the first
                    // question that shows it.
                    DecodeJpeg(reinterpret_cast<const uint8_t*>(r.Picture.data()), r.Picture.size());
                }
                catch (const EInvalidGraphic& e)
                {
                    Warn(W_PICTUREDATA, name + ": the picture does not decode as JPEG (" + e.Message() + ")");
                }
            }
        }
    }
}

// Turns the tally into the warnings that concern several questions together.
void TBankChecker::FinishQuestions(TQuestionTally& Tally)
{
    auto& positionsById = Tally.PositionsById;
    auto& nAnswerable = Tally.nAnswerable;
    auto& correctAt = Tally.CorrectAt;

    // The map is sorted, so repeated ids are reported from the lowest up, in the same order at
    // every run.
    for (const auto& [nId, positions] : positionsById)
        if (positions.size() > 1)
        {
            std::string list;
            // Lists at most ten positions: an id used 12 times shows ten and then "...", while the
            // message still gives the full 12.
            for (std::size_t k = 0; k < positions.size() && k < 10; ++k)
                list += (k ? ", " : "") + std::to_string(positions[k]);
            if (positions.size() > 10)
                list += ", ...";
            Warn(W_DUPLICATEID, "id " + std::to_string(nId) + " is used by " + std::to_string(positions.size()) +
                                    " records (indexes " + list + "): a question index selects them all");
        }

    // The share is compared by multiplying, which avoids rounding. With 10 questions, 6 correct in
    // one position give 600 against 600 and pass; 7 give 700 and are reported as 70 %.
    if (nAnswerable >= MINQUESTIONSFORSHARE)
        for (int a = 0; a < 3; ++a)
        {
            const int64_t n = correctAt[static_cast<std::size_t>(a)];
            if (n * 100 > nAnswerable * MAXCORRECTSHAREPERCENT)
                Warn(W_CORRECTPOSITION, "answer " + std::to_string(a + 1) + " is correct in " + std::to_string(n) +
                                            " of " + std::to_string(nAnswerable) + " questions (" +
                                            std::to_string(n * 100 / nAnswerable) + " %, more than " +
                                            std::to_string(MAXCORRECTSHAREPERCENT) +
                                            " %): ticking it everywhere scores well; spread the correct answers "
                                            "over the three positions");
        }
}

// Prints the topics with their counts, then the warnings, then the result line that matches the
// returned status. Names starts at 0 while topics are numbered from 1, hence the k - 1 for the
// name and the plain k for the count.
TBankChecker::TResult TBankChecker::Finish(const std::vector<std::u16string_view>& Names, TQuestionTally& Tally)
{
    const int nTopics = static_cast<int>(Names.size());
    const auto& topicCounts = Tally.TopicCounts;
    for (int k = 1; k <= nTopics; ++k)
    {
        const std::u16string_view topicName = Names[static_cast<std::size_t>(k - 1)];
        m_Out << "  " << k << " " << JsonQuote(topicName) << ": "
              << Count(topicCounts[static_cast<std::size_t>(k)], "question", "questions") << "\n";
        // The program holds topic names in Windows-1252.
        if (AnsiToUtf16(Utf16ToAnsi(topicName)) != topicName)
            Warn(W_TOPICNAME, "topic " + std::to_string(k) + " " + JsonQuote(topicName) +
                                  ": characters outside Windows-1252 show as '?'");
        if (topicCounts[static_cast<std::size_t>(k)] == 0)
            Warn(W_EMPTYTOPIC, "topic " + std::to_string(k) + " " + JsonQuote(topicName) + " has no question");
    }
    if (Tally.nNoTopic > 0)
        m_Out << "  (no topic): " << Count(Tally.nNoTopic, "question", "questions") << "\n";

    // Adds up the counters and not the kept lines, so warnings beyond the printed ones are in the
    // total too.
    int64_t nTotal = 0;
    for (int64_t n : m_nWarnings)
        nTotal += n;
    // Must follow the topic loop, which still adds warnings about names and empty topics.
    PrintWarnings();
    if (nTotal == 0)
    {
        m_Out << "result: clean\n";
        return CHECK_CLEAN;
    }
    m_Out << "result: " << Count(nTotal, "warning", "warnings") << "\n";
    return CHECK_WARNINGS;
}
