// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolRunner.h"
#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{

// The sample bank is what a new user and the other tests meet first: it must build, check clean,
// and hold what it promises.
class SampleBank : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Build = RunTool({"build", BRIVO_SAMPLE_DIR, "-o", (m_Dir / "sample.db").string()});
        ASSERT_EQ(m_Build.nExit, 0) << m_Build.Err;
    }

    TTempDir m_Dir;
    TToolResult m_Build;
};

TEST_F(SampleBank, BuildsAndChecksClean)
{
    EXPECT_EQ(m_Build.Err, "");
    const TToolResult check = RunTool({"check", (m_Dir / "sample.db").string()});
    EXPECT_EQ(check.nExit, 0) << check.Out << check.Err;
    EXPECT_NE(check.Out.find("result: clean\n"), std::string::npos) << check.Out;
}

TEST_F(SampleBank, HoldsEnoughQuestionsAndPicturesToStudyWith)
{
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(m_Dir / "sample.db"));
    TVecStrings topics;
    ASSERT_EQ(bank.GetTopics(topics), 7);
    TVecInt counts;
    EXPECT_EQ(bank.GetTopicCounts(counts), bank.GetRecordCount()) << "every question has a listed topic";
    EXPECT_GE(bank.GetRecordCount(), 160);
    // At least 18 a topic: the exam simulation takes up to 5 from one topic and should not repeat the bank.
    for (size_t k = 0; k < counts.size(); ++k)
        EXPECT_GE(counts[k], 18) << topics[k];

    int nPictures = 0, nTwoCorrect = 0, nMoreAnswers = 0;
    std::set<int> ids;
    // Correct sets over answers 1-3 as bit masks, and how often each position is correct.
    std::map<int, int> correctSets;
    int nCorrectAt[3] = {};
    for (const TDBRecord& r : bank.GetRecords())
    {
        EXPECT_TRUE(ids.insert(r.nId).second) << "repeated id " << r.nId;
        EXPECT_FALSE(DBFieldText(r.wszQuestion).empty()) << r.nId;
        int nCorrect = 0;
        for (int a = 0; a < DBANSWERS; ++a)
        {
            EXPECT_LE(r.bCorrect[a], 1) << r.nId;
            // A card shows three answers: each must be there, and a correct one must be among them.
            if (a < 3)
                EXPECT_FALSE(DBFieldText(r.wszAnswer[a]).empty()) << r.nId << " answer " << a + 1;
            else
                EXPECT_EQ(r.bCorrect[a], 0) << r.nId << " answer " << a + 1;
            nCorrect += r.bCorrect[a];
        }
        EXPECT_GE(nCorrect, 1) << r.nId;
        nTwoCorrect += nCorrect == 2;
        ++correctSets[r.bCorrect[0] | r.bCorrect[1] << 1 | r.bCorrect[2] << 2];
        for (int a = 0; a < 3; ++a)
            nCorrectAt[a] += r.bCorrect[a];
        nMoreAnswers += !DBFieldText(r.wszAnswer[3]).empty() || !DBFieldText(r.wszAnswer[4]).empty();
        if (r.bHasImage)
        {
            ++nPictures;
            ASSERT_GT(r.nImageSize, 0) << r.nId;
            ASSERT_LE(r.nImageSize, DBMAXIMAGESIZE) << r.nId;
            try
            {
                const TDecodedImage image = DecodeJpeg(r.ImageData, static_cast<size_t>(r.nImageSize));
                EXPECT_EQ(image.nWidth, 200) << r.nId;
                EXPECT_EQ(image.nHeight, 150) << r.nId;
            }
            catch (const EInvalidGraphic& e)
            {
                ADD_FAILURE() << r.nId << ": " << e.Message();
            }
        }
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(bank.GetRecordCount()));
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), bank.GetRecordCount()) << "numbered 1..N";
    EXPECT_GE(nPictures, 45);
    EXPECT_GE(nTwoCorrect * 4, bank.GetRecordCount()) << "a fair share with two correct answers";
    // A card shows three answers; a fourth or fifth would only turn up in the keyword search.
    EXPECT_EQ(nMoreAnswers, 0);
    // Ticking one position everywhere must not pass: every combination occurs, no position dominates.
    for (int mask = 1; mask <= 7; ++mask)
        EXPECT_GT(correctSets[mask], 0) << "no question with correct set " << mask;
    for (int a = 0; a < 3; ++a)
        EXPECT_LE(nCorrectAt[a] * 100, bank.GetRecordCount() * 60) << "answer " << a + 1;
}

TEST_F(SampleBank, DumpBuildsBackByteForByte)
{
    const TToolResult dump = RunTool({"dump", (m_Dir / "sample.db").string(), "-o", (m_Dir / "src").string()});
    ASSERT_EQ(dump.nExit, 0) << dump.Err;
    EXPECT_EQ(dump.Err, "");
    const TToolResult build = RunTool({"build", (m_Dir / "src").string(), "-o", (m_Dir / "again.db").string()});
    ASSERT_EQ(build.nExit, 0) << build.Err;
    const std::string original = ReadFile(m_Dir / "sample.db");
    EXPECT_FALSE(original.empty());
    EXPECT_TRUE(ReadFile(m_Dir / "again.db") == original);
}

// The true/false bank is made from the sample: each written answer joined to its question as one
// statement, true where the answer is right, so both hold the same topics and pictures.
TEST_F(SampleBank, TrueFalseBankStatesEachSampleAnswerOnceAndChecksClean)
{
    const std::filesystem::path db = m_Dir / "vero-falso.db";
    const TToolResult build = RunTool({"build", BRIVO_VEROFALSO_DIR, "-o", db.string()});
    ASSERT_EQ(build.nExit, 0) << build.Err;
    const TToolResult check = RunTool({"check", db.string()});
    EXPECT_EQ(check.nExit, 0) << check.Out << check.Err;
    EXPECT_NE(check.Out.find("result: clean\n"), std::string::npos) << check.Out;

    TDataBanker sample, statements;
    ASSERT_TRUE(sample.Load(m_Dir / "sample.db"));
    ASSERT_TRUE(statements.Load(db));
    TVecStrings sampleTopics, topics;
    sample.GetTopics(sampleTopics);
    statements.GetTopics(topics);
    EXPECT_EQ(topics, sampleTopics);

    // Statement 10 * q + k comes from answer k of question q, with its topic and its picture.
    std::map<int, const TDBRecord*> questions;
    for (const TDBRecord& q : sample.GetRecords())
        questions[q.nId] = &q;
    std::set<int> ids;
    int nTrue = 0;
    for (const TDBRecord& r : statements.GetRecords())
    {
        EXPECT_TRUE(ids.insert(r.nId).second) << "repeated id " << r.nId;
        EXPECT_TRUE(TQuizRules::IsTrueFalse(r)) << r.nId;
        EXPECT_EQ(r.bCorrect[0] + r.bCorrect[1], 1) << r.nId;
        const auto it = questions.find(r.nId / 10);
        ASSERT_NE(it, questions.end()) << r.nId;
        const TDBRecord& q = *it->second;
        const int k = r.nId % 10 - 1;
        ASSERT_TRUE(k >= 0 && k < 3 && q.wszAnswer[k][0] != u'\0') << r.nId;
        EXPECT_EQ(r.bCorrect[0], q.bCorrect[k]) << r.nId;
        EXPECT_EQ(r.nTopicId, q.nTopicId) << r.nId;
        EXPECT_EQ(r.bHasImage, q.bHasImage) << r.nId;
        EXPECT_TRUE(r.nImageSize == q.nImageSize && std::equal(r.ImageData, r.ImageData + r.nImageSize, q.ImageData))
            << r.nId;
        nTrue += r.bCorrect[0];
    }
    int nAnswers = 0;
    for (const TDBRecord& q : sample.GetRecords())
        for (int k = 0; k < 3; ++k)
            nAnswers += q.wszAnswer[k][0] != u'\0';
    EXPECT_EQ(statements.GetRecordCount(), nAnswers) << "every answer of the sample, stated once";
    // Answering "Vero" (or "Falso") everywhere must not pass.
    EXPECT_GE(nTrue * 100, nAnswers * 40);
    EXPECT_LE(nTrue * 100, nAnswers * 60);
}

} // namespace
