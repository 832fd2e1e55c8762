// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows and the study history: what is recorded when, a history the program cannot use,
// a damaged one set aside on request, and the settings that turn it off or clear it.
#include "FormsTestSupport.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TStudyRecorder.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace
{

TFixtureDb Bank()
{
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze"};
    for (int i = 1; i <= 12; ++i)
        db.Questions.push_back(MakeQuestion(i, 1 + i % 2));
    return db;
}

std::string Bytes(const std::filesystem::path& Path)
{
    std::ifstream file(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int64_t AnswersIn(const std::filesystem::path& Path)
{
    return TStudyHistory(Path).AnswerCount();
}

void Tick(TFormMain& m, int nCard, int nBox)
{
    TFormDBRecord* pCard = m.m_pPagedRecords[nCard];
    QCheckBox* boxes[] = {pCard->CheckBox1, pCard->CheckBox2, pCard->CheckBox3};
    QTest::mouseClick(boxes[nBox - 1], Qt::LeftButton);
}

// Another program writing into the history: a connection of its own holding a write transaction.
class THolder
{
public:
    explicit THolder(const std::filesystem::path& Path)
    {
        sqlite3_open(Path.string().c_str(), &m_pDb);
        m_nBegin = sqlite3_exec(m_pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    ~THolder() { Release(); }
    bool Holds() const { return m_nBegin == SQLITE_OK && m_pDb; }
    void Release()
    {
        if (m_pDb)
            sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
    }

private:
    sqlite3* m_pDb = nullptr;
    int m_nBegin = SQLITE_ERROR;
};

class StudyRecorderTest : public ::testing::Test
{
protected:
    TTempDir dir;
    std::filesystem::path path = dir / "studio.sqlite";
};

} // namespace

TEST_F(StudyRecorderTest, RecordsWhenScoredNeverWhilePagingOrTicking)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    m.show();
    ASSERT_EQ(m.m_pSelRecords.size(), 12u);
    Tick(m, 0, 1);
    Tick(m, 1, 2);
    m.ScrollDown();
    Tick(m, 1, 1);
    m.ScrollUp();
    EXPECT_EQ(AnswersIn(path), 0);
    m.QuizShowResults->trigger();
    TStudyHistory history(path);
    const auto lines = history.Lines();
    ASSERT_EQ(lines.size(), 12u);
    int nRight = 0;
    for (const auto& line : lines)
        nRight += line.Answer.bRight ? 1 : 0;
    EXPECT_EQ(nRight, 2); // answer 1 is right: the first card and the one ticked after the move
    const auto quizzes = history.Quizzes();
    ASSERT_EQ(quizzes.size(), 1u);
    EXPECT_EQ(quizzes[0].Mode, TStudyMode::Argomento);
    EXPECT_EQ(quizzes[0].nErrors, 10);
    EXPECT_EQ(quizzes[0].BankTitle, "bank");
    EXPECT_TRUE(t.Boxes.Boxes.empty());
    // Showing the results again records nothing twice.
    m.QuizShowResults->trigger();
    EXPECT_EQ(AnswersIn(path), 12);
}

TEST_F(StudyRecorderTest, CorrectedAtOnceEachFirstVerdictIsRecordedAtOnce)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    m.show();
    DlgSetup->CheckBoxCorrectInstantly->setChecked(true);
    m.NewQuiz->trigger();
    Tick(m, 0, 2);
    EXPECT_EQ(AnswersIn(path), 1);
    Tick(m, 0, 1); // a second thought is not a second answer
    Tick(m, 1, 1);
    EXPECT_EQ(AnswersIn(path), 2);
    m.QuizShowResults->trigger();
    TStudyHistory history(path);
    const auto lines = history.Lines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_FALSE(lines[0].Answer.bRight);
    EXPECT_EQ(lines[0].Answer.nTicks, 2);
    EXPECT_TRUE(lines[0].Answer.nSeconds.has_value());
    EXPECT_TRUE(lines[1].Answer.bRight);
    EXPECT_EQ(history.Quizzes().size(), 1u);
    EXPECT_TRUE(history.Quizzes()[0].nEndMs.has_value());
}

TEST_F(StudyRecorderTest, AHistoryItCannotUseIsSaidOnceAndTheProgramWorksAsBefore)
{
    const std::string notes = "appunti di guida, non una storia";
    {
        std::ofstream(path, std::ios::binary) << notes;
    }
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(
        t.Boxes.Boxes[0].Text.startsWith(QStringLiteral("Brivola non ricorder\u00E0 i progressi questa volta")));
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(QStringLiteral("non \u00E8 una storia dei progressi di Brivola")));
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    Tick(m, 0, 1);
    m.QuizShowResults->trigger();
    EXPECT_TRUE(m.m_bResultsShown);
    EXPECT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_FALSE(m.findChild<QAction*>(QStringLiteral("FileExportProgress"))->isEnabled());
    EXPECT_FALSE(DlgSetup->ButtonClearProgress->isEnabled());
    EXPECT_EQ(Bytes(path), notes);
}

TEST_F(StudyRecorderTest, ADamagedHistoryIsSetAsideOnlyWhenTheCandidateAgrees)
{
    {
        TStudyHistory history(path);
        TStudyQuiz quiz;
        quiz.Key = "q";
        history.Record(quiz, {});
    }
    std::string bytes = Bytes(path);
    bytes.replace(100, 60, std::string(60, '\x5A'));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    {
        TStudyRecorder study(path);
        TMainWindowTest t(&study);
        t.Boxes.Answers = {TMsgResult::No};
        study.Open();
        ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
        EXPECT_EQ(t.Boxes.Boxes[0].Buttons, TMsgButtons::YesNo);
        EXPECT_EQ(study.History(), nullptr);
        EXPECT_EQ(Bytes(path), bytes);
    }
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    t.Boxes.Answers = {TMsgResult::Yes};
    study.Open();
    ASSERT_NE(study.History(), nullptr);
    const auto aside = dir / ("studio-danneggiato-" + TStudyHistory::UtcDate(TStudyHistory::NowMs()) + ".sqlite");
    EXPECT_EQ(Bytes(aside), bytes);
    EXPECT_EQ(study.History()->AnswerCount(), 0);
}

TEST_F(StudyRecorderTest, TheSettingsTurnItOffAndClearItAfterAsking)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    ASSERT_TRUE(DlgSetup->CheckBoxRemember->isChecked());
    DlgSetup->CheckBoxRemember->setChecked(false);
    m.QuizShowResults->trigger();
    EXPECT_EQ(AnswersIn(path), 0);
    DlgSetup->CheckBoxRemember->setChecked(true);
    m.NewQuiz->trigger();
    m.QuizShowResults->trigger();
    EXPECT_EQ(AnswersIn(path), 12);
    t.Boxes.Answers = {TMsgResult::No};
    DlgSetup->ButtonClearProgress->click();
    EXPECT_EQ(AnswersIn(path), 12);
    t.Boxes.Answers = {TMsgResult::Yes};
    DlgSetup->ButtonClearProgress->click();
    EXPECT_EQ(AnswersIn(path), 0);
    EXPECT_EQ(t.Boxes.Boxes.size(), 2u);
}

// G on a card marks its answer as a guess; the mark stays with the answer as the cards move, and
// scoring counts it apart.
TEST_F(StudyRecorderTest, GMarksAGuessThatStaysWithItsAnswer)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    ASSERT_TRUE(t.ShowActive());
    TXDBRecord* pFirst = m.m_pPagedRecords[0]->Record();
    Tick(m, 0, 1);
    m.m_pPagedRecords[0]->setFocus();
    QTest::keyClick(m.m_pPagedRecords[0], Qt::Key_G);
    EXPECT_TRUE(pFirst->bGuessed);
    Tick(m, 1, 2);
    m.ScrollDown();
    m.ScrollUp();
    EXPECT_TRUE(pFirst->bGuessed);
    EXPECT_TRUE(m.m_pPagedRecords[0]->ButtonGuess->isChecked());
    m.QuizShowResults->trigger();
    EXPECT_TRUE(m.LabelInfo->text().contains(QStringLiteral(" Indovinate: 1."))) << m.LabelInfo->text().toStdString();
    EXPECT_TRUE(m.m_pPagedRecords[0]->LabelVerdict->accessibleName().endsWith(QStringLiteral(", indovinata")));
    EXPECT_FALSE(m.m_pPagedRecords[0]->ButtonGuess->isEnabled());
    const auto lines = TStudyHistory(path).Lines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_TRUE(lines[0].Answer.bGuessed);
    EXPECT_TRUE(lines[0].Answer.bRight);
}

// The draft forgotten is the one this run kept: after a switch to another profile's history, a
// draft that history holds of its own (an exam cut off there) stays.
TEST_F(StudyRecorderTest, ForgettingADraftLeavesAnotherHistorysDraftAlone)
{
    const std::filesystem::path other = dir / "altro.sqlite";
    {
        TStudyHistory history(other);
        history.SaveDraft({"/banche/b.db", 1, "cut off there"});
    }
    TStudyRecorder study(path);
    study.Open();
    study.SaveDraft("/banche/a.db", "kept here");
    study.Reopen(other);
    study.DiscardDraft();
    ASSERT_TRUE(study.History()->Draft().has_value());
    EXPECT_EQ(study.History()->Draft()->Body, "cut off there");
    // Offered and declined, it is this run's to forget.
    EXPECT_EQ(study.DraftFor("/banche/b.db"), std::optional<std::string>("cut off there"));
    study.DiscardDraft();
    EXPECT_FALSE(study.History()->Draft().has_value());
}

// A history another program keeps busy: the scored quiz is kept, nothing is said in a box, the
// program goes on recording, and the answers are written as soon as the history frees.
TEST_F(StudyRecorderTest, ABusyHistoryKeepsTheAnswersAndWritesThemWhenItFrees)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    m.show();
    THolder other(path);
    ASSERT_TRUE(other.Holds());
    Tick(m, 0, 1);
    m.QuizShowResults->trigger();
    EXPECT_TRUE(t.Boxes.Boxes.empty()) << t.Boxes.Boxes[0].Text.toStdString();
    EXPECT_EQ(study.PendingCount(), 1u);
    EXPECT_TRUE(study.IsRecording());
    m.NewQuiz->trigger();
    m.QuizShowResults->trigger(); // waits its turn behind the first
    EXPECT_EQ(study.PendingCount(), 2u);
    other.Release();
    EXPECT_TRUE(study.FlushPending());
    EXPECT_EQ(AnswersIn(path), 24);
    EXPECT_EQ(TStudyHistory(path).Quizzes().size(), 2u);
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

// Answers still kept when the window closes are written then, waiting longer.
TEST_F(StudyRecorderTest, AnswersKeptForABusyHistoryAreWrittenWhenTheWindowCloses)
{
    auto pStudy = std::make_unique<TStudyRecorder>(path);
    std::optional<THolder> other;
    {
        TMainWindowTest t(pStudy.get());
        pStudy->Open();
        t.Open(Bank());
        TFormMain& m = *t.pMain;
        m.show();
        other.emplace(path);
        ASSERT_TRUE(other->Holds());
        m.QuizShowResults->trigger();
        EXPECT_EQ(pStudy->PendingCount(), 1u);
    }
    // The other program ends while the window closes.
    std::thread release(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            other->Release();
        });
    pStudy.reset();
    release.join();
    EXPECT_EQ(AnswersIn(path), 12);
}

// A daily copy that cannot be made is said once; the quizzes after it are recorded all the same.
TEST_F(StudyRecorderTest, AFailedCopyNeverStopsTheRecording)
{
    // Where the copy is written first, a folder with a file of its own stands in the way.
    const std::string today = TStudyHistory::UtcDate(TStudyHistory::NowMs());
    for (const auto& part :
         {dir / ("studio-" + today + ".sqlite.part"), dir / "studio-copie" / ("studio-" + today + ".sqlite.part")})
    {
        std::filesystem::create_directories(part);
        std::ofstream(part / "mio") << "mio";
    }
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    m.show();
    for (int nQuiz = 0; nQuiz < 3; ++nQuiz)
    {
        m.NewQuiz->trigger();
        m.QuizShowResults->trigger();
    }
    EXPECT_EQ(AnswersIn(path), 36);
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(QStringLiteral("continuano a essere ricordati")))
        << t.Boxes.Boxes[0].Text.toStdString();
    EXPECT_TRUE(study.IsRecording());
}

// A page in the middle of the history damaged: the candidate is asked once, and the quiz that
// found it goes into the new history instead of being lost.
TEST_F(StudyRecorderTest, ADamagedPageFoundAtTheFirstQuizLosesNothing)
{
    {
        TStudyHistory history(path);
        for (int i = 0; i < 40; ++i)
        {
            TStudyQuiz quiz;
            quiz.Key = "q" + std::to_string(i);
            std::vector<TStudyAnswer> answers(30);
            for (int k = 0; k < 30; ++k)
            {
                answers[static_cast<std::size_t>(k)].nWhenMs = 1797465600000 + i * 100000 + k;
                answers[static_cast<std::size_t>(k)].Fingerprint[0] = static_cast<uint8_t>(k);
            }
            history.Record(quiz, answers);
        }
    }
    std::string bytes = Bytes(path);
    ASSERT_GT(bytes.size(), 8u * 4096);
    const std::size_t nPage = bytes.size() / 4096 / 2;
    for (std::size_t i = 0; i < 4096; ++i)
        bytes[nPage * 4096 + i] = static_cast<char>(i * 151 % 253);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    t.Boxes.Answers = {TMsgResult::Yes};
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    m.show();
    m.QuizShowResults->trigger();
    m.NewQuiz->trigger();
    m.QuizShowResults->trigger();
    const auto yesNo = std::count_if(t.Boxes.Boxes.begin(), t.Boxes.Boxes.end(),
                                     [](const auto& Box) { return Box.Buttons == TMsgButtons::YesNo; });
    EXPECT_EQ(yesNo, 1);
    const auto aside = dir / ("studio-danneggiato-" + TStudyHistory::UtcDate(TStudyHistory::NowMs()) + ".sqlite");
    EXPECT_EQ(Bytes(aside), bytes);
    EXPECT_EQ(AnswersIn(path), 24);
}
