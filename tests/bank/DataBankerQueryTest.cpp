// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TDataBanker.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>
#include <random>

namespace
{

class DataBankerQuery : public ::testing::Test
{
protected:
    void Load(const TFixtureDb& Db) { ASSERT_TRUE(m_Bank.Load(Db.Write(m_Dir / "q.db"))); }

    TVecInt Questions(const AnsiString& Keyword, bool bCase = false)
    {
        TVecInt out{-1}; // searches append: the marker must survive
        m_Bank.FindInQuestions(Keyword, out, bCase);
        out.erase(out.begin());
        return out;
    }

    TVecInt Answers(const AnsiString& Keyword, bool bCase = false)
    {
        TVecInt out{-1};
        m_Bank.FindInAnswers(Keyword, out, bCase);
        out.erase(out.begin());
        return out;
    }

    TTempDir m_Dir;
    TDataBanker m_Bank;
};

TFixtureQuestion Q(int32_t nId, std::u16string Question, std::u16string A1 = u"", std::u16string A2 = u"",
                   std::u16string A3 = u"", std::u16string A4 = u"", std::u16string A5 = u"")
{
    TFixtureQuestion q;
    q.nId = nId;
    q.Question = std::move(Question);
    q.Answers[0] = std::move(A1);
    q.Answers[1] = std::move(A2);
    q.Answers[2] = std::move(A3);
    q.Answers[3] = std::move(A4);
    q.Answers[4] = std::move(A5);
    return q;
}

} // namespace

TEST_F(DataBankerQuery, TopicCountsPerTopicAndRecordsOfUnknownTopicsCountedNowhere)
{
    TFixtureDb db;
    db.Topics = {u"A", u"B", u"C"};
    for (int t : {1, 1, 3})
        db.Questions.push_back(MakeQuestion(1, t));
    Load(db);
    TVecInt counts{9, 9};
    EXPECT_EQ(m_Bank.GetTopicCounts(counts), 3);
    EXPECT_EQ(counts, (TVecInt{2, 0, 1}));
    EXPECT_EQ(m_Bank.CountTopicRecords(1), 2);

    db.Questions.push_back(MakeQuestion(2, 7));
    db.Questions.push_back(MakeQuestion(3, 0));
    Load(db);
    EXPECT_EQ(m_Bank.GetTopicCounts(counts), 3); // the sum no longer reaches the record count, 5
    EXPECT_EQ(counts, (TVecInt{2, 0, 1}));
}

TEST_F(DataBankerQuery, NoTopicsInTheHeaderMeansNoTopicsWhateverTheRecordsSay)
{
    TFixtureDb db;
    db.Topics = {u"A", u"B"};
    db.nTopics = 0;
    db.Questions = {MakeQuestion(1, 1), MakeQuestion(2, 2)};
    Load(db);
    TVecStrings names{"old"};
    EXPECT_FALSE(m_Bank.HasTopics());
    EXPECT_EQ(m_Bank.GetTopics(names), 0);
    EXPECT_TRUE(names.empty());
    TVecInt counts{4};
    EXPECT_EQ(m_Bank.GetTopicCounts(counts), 0);
    EXPECT_TRUE(counts.empty());
}

TEST_F(DataBankerQuery, KeywordCaseMattersOnlyWhenAskedFor)
{
    TFixtureDb db;
    db.Questions = {Q(1, u"Il segnale indica"), Q(2, u"Segnale di pericolo"), Q(3, u"Nessuno"),
                    Q(4, u"PERICOLO \u00C8 VICINO"), Q(5, u"\u0152uvre")};
    Load(db);
    EXPECT_EQ(Questions("SEGNALE"), (TVecInt{0, 1}));
    EXPECT_EQ(Questions("SEGNALE", true), TVecInt{});
    EXPECT_EQ(Questions("segnale", true), (TVecInt{0}));
    EXPECT_EQ(Questions("egna"), (TVecInt{0, 1}));       // inside a longer word
    EXPECT_EQ(Questions("pericolo \xE8"), (TVecInt{3})); // accented capital against small letter
    EXPECT_EQ(Questions("\x9C"), (TVecInt{4}));          // œ finds Œ
    EXPECT_EQ(Questions(" segnale"), (TVecInt{0}));      // blanks are part of the keyword
    EXPECT_EQ(Questions("segnale "), (TVecInt{0, 1}));
    EXPECT_EQ(Questions(""), TVecInt{});
    EXPECT_EQ(Answers(""), TVecInt{});
}

// A case-sensitive search finds the keyword as typed wherever in the record it stands, also after
// a place where only its lower-cased form does, and never in the answers it does not search.
TEST_F(DataBankerQuery, CaseSensitiveSearchFindsTheKeywordAsTypedAnywhereInTheRecord)
{
    TFixtureDb db;
    db.Questions = {Q(1, u"segnale e poi Segnale", u"Stop", u"stop"), Q(2, u"SEGNALE", u"no", u"no", u"sTOP"),
                    Q(3, u"Incrocio \u00C8 vicino", u"stop", u"STOP"), Q(4, u"q", u"", u"", u"", u"Stop", u"Stop"),
                    Q(5, u"\u00E8 vicino", u"Sto", u"p")};
    Load(db);
    const struct
    {
        bool bAnswers;
        AnsiString Keyword;
        TVecInt Expected;
    } cases[] = {
        {false, "Segnale", {0}},             // as typed only after its lower-cased form
        {false, "SEGNALE", {1}},             //
        {false, "segnale", {0}},             //
        {false, "sEGNALE", {}},              // every record holds it lower-cased, none as typed
        {false, "\xC8 vicino", {2}},         // an accented capital is not its small letter
        {false, "\xE8 vicino", {4}},         //
        {true, "Stop", {0}},                 // answers 4 and 5 are not searched
        {true, "STOP", {2}},                 //
        {true, "sTOP", {1}},                 //
        {true, AnsiString("Sto\0p", 5), {}}, // never across two answers
        {true, "o", {0, 1, 2, 4}},           //
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bAnswers ? Answers(c.Keyword, true) : Questions(c.Keyword, true), c.Expected) << c.Keyword;
}

TEST_F(DataBankerQuery, AnswerSearchCoversAnswersOneToThreeOncePerRecord)
{
    TFixtureDb db;
    db.Questions = {Q(1, u"q", u"stop", u"no", u"stop anche"), Q(2, u"q", u"", u"", u"", u"stop", u"stop"),
                    Q(3, u"stop", u"no"), Q(4, u"q", u"", u"", u"STOP")};
    Load(db);
    EXPECT_EQ(Answers("stop"), (TVecInt{0, 3}));
    EXPECT_EQ(Questions("stop"), (TVecInt{2}));
}

TEST_F(DataBankerQuery, CopyRecordsFollowsThePositionList)
{
    TFixtureDb db;
    for (int i = 0; i < 6; ++i)
        db.Questions.push_back(MakeQuestion(10 + i, 1));
    Load(db);
    TVecDBRecords out;
    m_Bank.CopyRecords({5, 2, 5}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].nId, 15);
    EXPECT_EQ(out[1].nId, 12);
    EXPECT_EQ(out[2].nId, 15);
    m_Bank.CopyRecords({0}, out);
    EXPECT_EQ(out.size(), 4u); // appends
}

TEST_F(DataBankerQuery, AKeywordOutsideTheCodePageFindsOnlyItselfNotEveryQuestionMark)
{
    TFixtureDb db;
    db.Questions = {Q(1, u"Perch\u00E9?"), Q(2, u"Segnale \u0416ELTO"), Q(3, u"q", u"", u"", u"strada \u0436elta"),
                    Q(4, u"q", u"", u"", u"", u"\u0416 solo nella quarta")};
    Load(db);
    // Through the code page the keyword would be "?"; a question mark finds only real ones.
    EXPECT_FALSE(IsAnsiRepresentable(u"\u0436"));
    EXPECT_TRUE(IsAnsiRepresentable(u"perch\u00E9 \u20AC"));
    EXPECT_EQ(Questions("?"), (TVecInt{0}));
    TVecInt out;
    m_Bank.FindInQuestionsUtf16(u"\u0436elto", out);
    EXPECT_EQ(out, (TVecInt{1}));
    out.clear();
    m_Bank.FindInAnswersUtf16(u"\u0416ELTA", out); // answers 1-3 only, case ignored
    EXPECT_EQ(out, (TVecInt{2}));
    out.clear();
    m_Bank.FindInAnswersUtf16(u"", out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Utf16LowerCase(u"\u0416\u00C8A\U0001F600"), u"\u0436\u00E8a\U0001F600");
}

namespace
{

// The search as it was written first, field by field, kept here as the reference: each field
// converted, lowered when asked, and searched on its own.
bool FieldHolds(const std::u16string& Field, const AnsiString& Keyword, bool bCase)
{
    if (Keyword.empty())
        return false;
    AnsiString text = Utf16ToAnsi(Field, '\x81');
    AnsiString key = Keyword;
    if (!bCase)
    {
        text = AnsiLowerCase(text);
        key = AnsiLowerCase(key);
    }
    return text.find(key) != AnsiString::npos;
}

TVecInt ReferenceFind(const TFixtureDb& Db, bool bAnswers, const AnsiString& Keyword, bool bCase)
{
    TVecInt out;
    for (size_t i = 0; i < Db.Questions.size(); ++i)
    {
        const TFixtureQuestion& q = Db.Questions[i];
        bool bHit = bAnswers ? false : FieldHolds(q.Question, Keyword, bCase);
        for (int k = 0; bAnswers && k < 3 && !bHit; ++k)
            bHit = FieldHolds(q.Answers[k], Keyword, bCase);
        if (bHit)
            out.push_back(static_cast<int>(i));
    }
    return out;
}

} // namespace

TEST_F(DataBankerQuery, OneScanFindsWhatTheFieldByFieldSearchFinds)
{
    // Short texts over a few letters, so that keywords hit often, end fields and begin the next
    // ones; capitals and accented letters to fold; a character outside the code page.
    std::mt19937 random(20261215);
    const std::u16string alphabet = u"abcAB àÀ?Ω";
    auto randomText = [&](int nMaxLength)
    {
        std::u16string text(std::uniform_int_distribution<int>(0, nMaxLength)(random), u' ');
        for (char16_t& c : text)
            c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        return text;
    };
    TFixtureDb db;
    for (int i = 0; i < 60; ++i)
    {
        TFixtureQuestion q = Q(i + 1, randomText(12));
        for (std::u16string& a : q.Answers)
            a = randomText(6);
        db.Questions.push_back(q);
    }
    db.Questions[7].Question = std::u16string(DBTEXTLENGTH, u'b'); // a field with no NUL after it
    Load(db);

    std::vector<AnsiString> keywords = {"a", "A", "ab", "\xe0", "?", "\x81", "bb", std::string("a\0a", 3), "abcabc"};
    // A keyword made of the end of one field and the start of the next must only find a
    // record where it lies inside one field.
    for (int i = 0; i + 1 < 60; i += 3)
    {
        const AnsiString question = Utf16ToAnsi(db.Questions[i].Question);
        const AnsiString nextQuestion = Utf16ToAnsi(db.Questions[i + 1].Question);
        const AnsiString a1 = Utf16ToAnsi(db.Questions[i].Answers[0]);
        const AnsiString a2 = Utf16ToAnsi(db.Questions[i].Answers[1]);
        if (!question.empty() && !nextQuestion.empty())
            keywords.push_back(question.substr(question.size() - 1) + nextQuestion.substr(0, 2));
        if (!a1.empty() && !a2.empty())
            keywords.push_back(a1.substr(a1.size() > 2 ? a1.size() - 2 : 0) + a2.substr(0, 1));
    }
    for (int n = 0; n < 40; ++n)
        keywords.push_back(Utf16ToAnsi(randomText(3)));

    for (const AnsiString& keyword : keywords)
        for (bool bCase : {false, true})
        {
            EXPECT_EQ(Questions(keyword, bCase), ReferenceFind(db, false, keyword, bCase))
                << "questions, keyword \"" << AnsiToUtf8(keyword) << "\", case " << bCase;
            EXPECT_EQ(Answers(keyword, bCase), ReferenceFind(db, true, keyword, bCase))
                << "answers, keyword \"" << AnsiToUtf8(keyword) << "\", case " << bCase;
        }
}
