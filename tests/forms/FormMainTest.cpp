// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TLoadProgress.h"
#include "platform/gui/Conversions.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Drives the main window through its actions and compares what it then shows with the shared
// DataBanker, the DlgSetup box and the list of selected records. A test builds a small bank in
// memory, writes it to a temporary folder and opens it through the window's own command, while
// queued answers stand in for dialogs and message boxes. DataBanker and DlgSetup are globals that
// belong to the current window, so they are read only while a TMainWindowTest is alive. Load tests
// also change the static pace and step hook of TLoadProgress, which TSlowLoads puts back.
TFixtureDb TopicBank(int nQuestions)
{
    TFixtureDb db;
    db.Topics = {u"Segnali di pericolo", u"Precedenze", u"Sorpasso \u20AC"};
    // Topics go round 1, 2, 3, so a count divisible by three spreads evenly: 12 questions give 4
    // per topic, the figure expected in the topic box labels. With 5 questions, topics 1 and 2 get
    // two each and topic 3 gets one.
    for (int i = 0; i < nQuestions; ++i)
        db.Questions.push_back(MakeQuestion(1 + i, 1 + i % 3));
    return db;
}

// Pairs each label with its item data, so one comparison checks text, order and the number stored
// behind each entry.
std::vector<std::pair<QString, int>> TopicEntries(const TDlgSetup& Setup)
{
    std::vector<std::pair<QString, int>> entries;
    for (int i = 0; i < Setup.ComboBoxTopicId->count(); ++i)
        entries.emplace_back(Setup.ComboBoxTopicId->itemText(i), Setup.ComboBoxTopicId->itemData(i).toInt());
    return entries;
}

// True only when all three menus and all three buttons are enabled; false may mean that just one
// is disabled. Menus and buttons must agree, and a mismatch is recorded as a failure in the
// calling test while the function still returns.
bool CommandsEnabled(const TFormMain& Main)
{
    const bool bMenus = Main.Settings->menuAction()->isEnabled() && Main.Quiz->menuAction()->isEnabled() &&
                        Main.Tools->menuAction()->isEnabled();
    const bool bButtons = Main.SpeedButtonSetup->isEnabled() && Main.SpeedButtonNewQuiz->isEnabled() &&
                          Main.SpeedButtonResults->isEnabled();
    EXPECT_EQ(bMenus, bButtons);
    return bMenus && bButtons;
}

// These texts are compared character for character, including the plain quote in one and the
// backquote in another, so a change of wording in the program has to be repeated here.
const QString ERROR100 = QStringLiteral("Errore :  Formato di database non valido");
const QString ERROR110 = QStringLiteral("Errore :  Il database e' vuoto");
const QString ERROR130 = QStringLiteral("Errore :  La lista degli errori e` vuota");

} // namespace

TEST(FormMain, StartsWithNoDatabaseAndTheCommandsThatNeedOneDisabled)
{
    TMainWindowTest t;
    TFormMain& m = *t.pMain;
    EXPECT_FALSE(CommandsEnabled(m));
    EXPECT_TRUE(m.File->menuAction()->isEnabled());
    EXPECT_TRUE(m.Help->menuAction()->isEnabled());
    EXPECT_TRUE(m.SpeedButtonExit->isEnabled() && m.SpeedButtonOpenDB->isEnabled() && m.SpeedButtonAbout->isEnabled());
    // isHidden tells whether the widget itself was hidden. isVisible would be false for every
    // child here, because this test does not show the window.
    EXPECT_FALSE(m.Image->isHidden());
    EXPECT_TRUE(m.PanelScroller->isHidden());
    EXPECT_TRUE(m.ScrollBar->isHidden());
    EXPECT_TRUE(m.StatusPanel->text().isEmpty());
    EXPECT_EQ(m.m_pPagedRecords.size(), 10u);
    EXPECT_EQ(m.SpeedButtonNewQuiz->toolTip(), QStringLiteral("Avvia un Nuovo Quiz"));
    EXPECT_EQ(m.FileSaveErrorList->text(), QStringLiteral("&Salva la Lista degli Errori ..."));
    EXPECT_EQ(m.Settings->title(), QStringLiteral("&Impostazioni"));
    // The open dialog starts in the sample bank's folder.
    EXPECT_EQ(m.OpenDBDialog.InitialDir, TFormMain::SampleFolder());
    EXPECT_EQ(m.OpenDBDialog.Filter, QStringLiteral("Brivo database|*.db"));
}

TEST(FormMain, FindsTheSampleBankRelativeToTheProgramInTheBuildTreeAndWhenInstalled)
{
    // Layouts under one prefix; each case makes the files it lists and names the folder expected.
    struct TCase
    {
        const char* szName;
        // Paths relative to the prefix; their parent folders are created on the way.
        std::vector<std::string> Files;
        std::string ProgramDir;
        std::string Expected; // relative to the prefix; empty: no folder
    };
    const TCase cases[] = {
        {"build tree", {"build/brivo", "build/data/sample.db"}, "build", "build/data"},
        {"installed", {"usr/bin/brivo", "usr/share/brivola/sample.db"}, "usr/bin", "usr/share/brivola"},
        {"both: data/ beside the program first", {"bin/data/sample.db", "share/brivola/sample.db"}, "bin", "bin/data"},
        {"a data folder without the bank", {"usr/bin/brivo", "usr/share/brivola/other.db"}, "usr/bin", ""},
        {"nothing beside the program", {"opt/brivo"}, "opt", ""},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // A new prefix for each case keeps the files of one layout from being found by the next.
        TTempDir prefix;
        for (const std::string& file : c.Files)
        {
            std::filesystem::create_directories((prefix / file).parent_path());
            // Opening for writing creates an empty file, and the temporary QFile closes it at
            // once. The lookup therefore has to succeed on the file's name and place, not on its
            // content.
            QFile(QString::fromStdString((prefix / file).string())).open(QIODevice::WriteOnly);
        }
        const QString programDir = QString::fromStdString((prefix / c.ProgramDir).string());
        // The comparison is between strings, so the expected path is normalised and the function
        // must return one without ".." parts, even when it goes from usr/bin to usr/share. A null
        // QString equals an empty one, which covers the cases with no folder.
        const QString expected =
            c.Expected.empty() ? QString() : QString::fromStdString((prefix / c.Expected).lexically_normal().string());
        EXPECT_EQ(TFormMain::SampleFolderFor(programDir), expected);
    }
}

TEST(FormMain, CancellingTheOpenDialogChangesNothing)
{
    TMainWindowTest t;
    t.Open(TopicBank(12));
    const auto entries = TopicEntries(*DlgSetup);
    const int nItems = static_cast<int>(t.pMain->m_pSelRecords.size());
    // A nullopt entry is the user's cancel. The name queued by Open was already used up, so this
    // is the next answer.
    t.Files.Names.push_back(std::nullopt);
    t.pMain->SpeedButtonOpenDB->click();
    EXPECT_EQ(DataBanker->GetRecordCount(), 12);
    EXPECT_EQ(TopicEntries(*DlgSetup), entries);
    EXPECT_EQ(static_cast<int>(t.pMain->m_pSelRecords.size()), nItems);
    EXPECT_TRUE(CommandsEnabled(*t.pMain));
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST(FormMain, OpeningFillsTheTopicBoxReportsTheCountAndStartsAQuiz)
{
    TMainWindowTest t;
    t.Open(TopicBank(12));
    TFormMain& m = *t.pMain;
    // The fixed choices carry negative numbers and the topics their 1-based number, so a single
    // integer tells both kinds apart. The order matters as well, since entry 0 is the one selected
    // after a load.
    const std::vector<std::pair<QString, int>> expected = {
        {QStringLiteral("Domande su tutti gli argomenti, selezione casuale."), -2},
        {QStringLiteral("Domande su tutti gli argomenti, selezione sequenziale."), -1},
        {QStringLiteral("Solo le domande con figura, selezione casuale."), -4},
        {QStringLiteral("Solo le domande con figura, selezione sequenziale."), -3},
        {QStringLiteral("Segnali di pericolo [4 domande]"), 1},
        {QStringLiteral("Precedenze [4 domande]"), 2},
        {QString::fromUtf8("Sorpasso \u20AC [4 domande]"), 3},
    };
    EXPECT_EQ(TopicEntries(*DlgSetup), expected);
    EXPECT_EQ(DlgSetup->ComboBoxTopicId->currentIndex(), 0);
    EXPECT_EQ(m.StatusPanel->text(), QStringLiteral(" Database loaded, 12 records."));
    EXPECT_TRUE(CommandsEnabled(m));
    EXPECT_TRUE(DlgSetup->CheckBoxExamSimulation->isEnabled());
    EXPECT_FALSE(m.PanelScroller->isHidden());
    EXPECT_FALSE(m.ScrollBar->isHidden());
    // The quiz that follows a fresh open: 20 asked, all 12 taken, at random.
    EXPECT_EQ(m.m_pSelRecords.size(), 12u);
    EXPECT_TRUE(m.Image->isHidden());
    EXPECT_TRUE(m.Timer->isActive());
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST(FormMain, ABankWithoutTopicsOffersOnlyTheFixedEntriesAndNoExamSimulation)
{
    TMainWindowTest t;
    TFixtureDb db = TopicBank(5);
    // Only the count is cleared; the three names stay in db.Topics. The box must still offer just
    // the four fixed entries.
    db.nTopics = 0;
    t.Open(db);
    EXPECT_EQ(DlgSetup->ComboBoxTopicId->count(), 4);
    EXPECT_FALSE(DlgSetup->CheckBoxExamSimulation->isEnabled());
}

TEST(FormMain, ARejectedFileAfterAGoodOneEmptiesTheBankAndCommandsReportAnEmptyDatabase)
{
    TMainWindowTest t;
    t.Open(TopicBank(12));
    TFixtureDb bad = TopicBank(3);
    bad.Signature = u"Some other file";
    t.Open(bad, QStringLiteral("bad.db"));
    TFormMain& m = *t.pMain;
    // An assertion rather than an expectation, because the next lines index the first box.
    ASSERT_EQ(t.Boxes.Texts(), std::vector<QString>{ERROR100});
    EXPECT_EQ(t.Boxes.Boxes[0].Title, QStringLiteral("Brivola :"));
    EXPECT_EQ(t.Boxes.Boxes[0].Icon, TMsgIcon::Warning);
    EXPECT_FALSE(DataBanker->HasRecords());
    EXPECT_EQ(DlgSetup->ComboBoxTopicId->count(), 0);
    EXPECT_TRUE(m.m_pSelRecords.empty());
    EXPECT_TRUE(m.PanelScroller->isHidden());
    // The commands stay enabled after a rejected file although the bank is now empty, so each one
    // has to check for records itself and report the lack of them.
    EXPECT_TRUE(CommandsEnabled(m));
    EXPECT_EQ(m.StatusPanel->text(), QStringLiteral(" Database loaded, 12 records.")); // the earlier load's text

    m.NewQuiz->trigger();
    m.QuizShowResults->trigger();
    m.ToolsSearch->trigger();
    EXPECT_EQ(t.Boxes.Texts(), (std::vector<QString>{ERROR100, ERROR110, ERROR110, ERROR110}));
}

TEST(FormMain, AFileThatCannotBeReadIsReportedWithItsOwnReason)
{
    TMainWindowTest t;
    t.Open(TopicBank(4));
    // The name is queued without writing a file, so the open command gets a path that does not
    // exist. This failure shows the Error icon, whereas a file with the wrong signature shows
    // Warning.
    t.Files.Names.push_back(t.PathOf(QStringLiteral("does-not-exist.db")));
    t.pMain->FileOpenDatabase->trigger();
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(t.Boxes.Boxes[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(QStringLiteral("does-not-exist.db")))
        << t.Boxes.Boxes[0].Text.toStdString();
    EXPECT_FALSE(DataBanker->HasRecords()); // the reset happened before the read
    EXPECT_TRUE(CommandsEnabled(*t.pMain));
}

TEST(FormMain, OpeningFromTheCommandLineActsAsTheOpenDialog)
{
    TMainWindowTest t;
    // The check mark lies outside Latin-1, so the path survives only if each conversion keeps full
    // Unicode.
    const QString path = t.PathOf(QString::fromUtf8("banca \u00E8 \u2713.db"));
    TopicBank(6).Write(path.toStdString());
    EXPECT_TRUE(t.pMain->OpenDatabaseFile(ToPath(path)));
    EXPECT_TRUE(CommandsEnabled(*t.pMain));
    EXPECT_EQ(t.pMain->m_pSelRecords.size(), 6u);
    // The next open dialog starts where that file was.
    EXPECT_EQ(t.pMain->OpenDBDialog.InitialDir, QFileInfo(path).absolutePath());
}

TEST(FormMain, ExitAsksAndOnlyYesEndsTheLoopWithCodeZero)
{
    TMainWindowTest t;
    t.Boxes.Answers = {TMsgResult::No};
    t.pMain->SpeedButtonExit->click();
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(t.Boxes.Boxes[0].Text, QStringLiteral("          Confirm Exit?"));
    EXPECT_EQ(t.Boxes.Boxes[0].Title, QStringLiteral("Esce da \"Brivola\""));
    EXPECT_EQ(t.Boxes.Boxes[0].Buttons, TMsgButtons::YesNo);
    EXPECT_TRUE(t.Boxes.Boxes[0].bTopmost);

    t.Boxes.Answers = {TMsgResult::Yes};
    // The exit is triggered from inside the event loop: QCoreApplication::exit has no effect
    // before exec has started, so a direct call here would leave the loop running until the guard
    // fires.
    QTimer::singleShot(0, t.pMain, [&] { t.pMain->FileExit->trigger(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); }); // a hang would end as 7
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(t.Boxes.Boxes.size(), 2u);
}

TEST(FormMain, SavingAnEmptyErrorListReportsIt)
{
    TMainWindowTest t;
    t.pMain->FileSaveErrorList->trigger();
    EXPECT_EQ(t.Boxes.Texts(), std::vector<QString>{ERROR130});
    // No file dialog was asked for, so the empty list is noticed before the user has to choose a
    // name.
    EXPECT_TRUE(t.Files.Requests.empty());
}

namespace
{

// Loads in small pieces, with the progress dialog at once, for the length of a test.
class TSlowLoads
{
public:
    // A piece is seven bytes longer than a record, so piece boundaries drift through the records
    // instead of falling between them, and a load has to join records split across two pieces.
    TSlowLoads() { TLoadProgress::SetPace(sizeof(TDBRecord) + 7, 0); }
    ~TSlowLoads()
    {
        // Pace and hook are static and would carry over into later tests. The hook also captures
        // local variables of the test by reference, so it must not outlive them.
        TLoadProgress::SetPace(0, -1);
        TLoadProgress::SetStepHook({});
    }
};

// What the window shows and holds after an open that did not succeed.
struct TAfterOpen
{
    int nRecords;
    bool bTopics;
    int nTopicEntries;
    bool bQuiz;
    bool bScrollerHidden;
    bool bCommands;
    QString Status;
    QString Info;
    int nVisibleCards;
    int nKeptPictures;

    // Takes the snapshot from the window and from the DataBanker and DlgSetup globals, so it must
    // be built while the window exists. The values are copies and can be compared after that
    // window is gone.
    explicit TAfterOpen(const TFormMain& m)
        : nRecords(DataBanker->GetRecordCount()), bTopics(DataBanker->HasTopics()),
          nTopicEntries(DlgSetup->ComboBoxTopicId->count()), bQuiz(!m.m_pSelRecords.empty()),
          bScrollerHidden(m.PanelScroller->isHidden()), bCommands(CommandsEnabled(m)), Status(m.StatusPanel->text()),
          Info(m.LabelInfo->text()), nVisibleCards(0), nKeptPictures(m.m_Pictures.Count())
    {
        // A card counts as visible only when the window is shown too, so tests that compare this
        // number call show() first.
        for (const TFormDBRecord* pCard : m.m_pPagedRecords)
            nVisibleCards += pCard->isVisible() ? 1 : 0;
    }
    // Compares every field, so a field added to the struct joins the check without further code.
    bool operator==(const TAfterOpen&) const = default;
};

} // namespace

TEST(FormMain, CancellingALoadPartWayLeavesTheWindowAsAFailedOpenDoes)
{
    TSlowLoads slow;
    TFixtureDb good = TopicBank(12);
    // One picture in the good bank gives the kept-picture count something to differ by if an
    // unsuccessful open treats pictures differently.
    SetPicture(good.Questions[2]);
    TFixtureDb bad = TopicBank(3);
    bad.Signature = u"Some other file";

    // The reference: a good database, then a file that is not one.
    std::optional<TAfterOpen> rejected;
    {
        // The inner scope destroys this window before the second one is built, since both use the
        // same globals and the same temporary folder holder. Only the snapshot outlives it.
        TMainWindowTest t;
        t.pMain->show();
        t.Open(good);
        t.Open(bad, QStringLiteral("bad.db"));
        EXPECT_EQ(t.Boxes.Texts(), std::vector<QString>{ERROR100});
        rejected.emplace(*t.pMain);
    }
    EXPECT_EQ(rejected->nRecords, 0);
    EXPECT_TRUE(rejected->bScrollerHidden);

    TMainWindowTest t;
    t.pMain->show();
    t.Open(good);
    t.Boxes.Boxes.clear();
    int nSteps = 0;
    QString label;
    int nShownPercent = -1;
    TLoadProgress::SetStepHook(
        [&](QProgressDialog& Dialog)
        {
            // The first three steps pass and the fourth presses Cancel, so the load is under way
            // but far from done: the percentage must lie strictly between 0 and 100.
            if (++nSteps < 4)
                return;
            // An ASSERT inside the lambda leaves only the lambda, not the test; the checks after
            // Open still run.
            ASSERT_TRUE(Dialog.isVisible());
            label = Dialog.labelText();
            nShownPercent = Dialog.value();
            QPushButton* pCancel = Dialog.findChild<QPushButton*>();
            ASSERT_NE(pCancel, nullptr);
            EXPECT_EQ(pCancel->text(), QStringLiteral("Annulla"));
            QTest::mouseClick(pCancel, Qt::LeftButton);
        });
    t.Open(TopicBank(40), QStringLiteral("grande.db"));
    EXPECT_EQ(nSteps, 4) << "the load stops at the Cancel";
    EXPECT_TRUE(label.contains(QStringLiteral("grande.db"))) << label.toStdString();
    EXPECT_GT(nShownPercent, 0);
    EXPECT_LT(nShownPercent, 100);
    EXPECT_TRUE(t.Boxes.Texts().empty()) << "a cancel is no error";
    EXPECT_FALSE(DataBanker->IsLoading());
    // Both windows opened the same 12-question bank first, so even the status text left from that
    // load has to match.
    EXPECT_EQ(TAfterOpen(*t.pMain), *rejected);

    // Commands that need records say that there are none, as after the failed open.
    t.pMain->NewQuiz->trigger();
    EXPECT_EQ(t.Boxes.Texts(), std::vector<QString>{ERROR110});
}

TEST(FormMain, ALoadInPiecesThroughTheWindowHoldsWhatALoadInOnePieceHolds)
{
    TSlowLoads slow;
    int nSteps = 0;
    TLoadProgress::SetStepHook([&](QProgressDialog&) { ++nSteps; });
    TMainWindowTest t;
    TFixtureDb db = TopicBank(9);
    SetPicture(db.Questions[4]);
    t.Open(db);
    // Each piece holds little more than one record, so nine records need about nine steps. The
    // bound shows that the load really ran in pieces.
    EXPECT_GE(nSteps, 8);
    ASSERT_EQ(DataBanker->GetRecordCount(), 9);

    TDataBanker whole;
    // Reads the same file with a separate banker, without the window, as the reference for the
    // comparisons below.
    ASSERT_TRUE(whole.Load(t.PathOf(QStringLiteral("bank.db")).toStdString()));
    EXPECT_EQ(std::memcmp(DataBanker->GetRecords().data(), whole.GetRecords().data(), 9 * sizeof(TDBRecord)), 0);
    TVecStrings topics, wholeTopics;
    DataBanker->GetTopics(topics);
    whole.GetTopics(wholeTopics);
    EXPECT_EQ(topics, wholeTopics);
    TVecInt found, wholeFound;
    DataBanker->FindInAnswers("risposta 7", found, false);
    whole.FindInAnswers("risposta 7", wholeFound, false);
    EXPECT_EQ(found, wholeFound);
    // Exactly one hit proves that the two searches did not agree merely by both finding nothing.
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(t.pMain->StatusPanel->text(), QStringLiteral(" Database loaded, 9 records."));
    EXPECT_EQ(t.pMain->m_pSelRecords.size(), 9u);
}

// What the window tells its helpers: a quiz composed, a page moved, the focus arriving on a card,
// an answer corrected at once, the quiz scored, the cards let go.
TEST(FormMain, TellsItsHelpersWhatHappensToTheQuiz)
{
    TMainWindowTest t;
    TFormMain& m = *t.pMain;
    std::vector<std::string> told;
    QObject::connect(&m, &TFormMain::QuizComposed,
                     [&](TStudyMode, int nMinutes) { told.push_back("composed " + std::to_string(nMinutes)); });
    QObject::connect(&m, &TFormMain::PageMoved, [&](int nFirst) { told.push_back("page " + std::to_string(nFirst)); });
    QObject::connect(&m, &TFormMain::FocusArrived, [&] { told.push_back("focus"); });
    QObject::connect(&m, &TFormMain::AnswerCorrected,
                     [&](const TXDBRecord& Item) { told.push_back("corrected " + std::to_string(Item.nNumber)); });
    QObject::connect(&m, &TFormMain::QuizScored,
                     [&](int nErrors, bool bPassed, bool)
                     { told.push_back("scored " + std::to_string(nErrors) + (bPassed ? " passed" : " failed")); });
    t.Open(TopicBank(12));
    ASSERT_EQ(m.m_pSelRecords.size(), 12u);
    // Opening a bank composes a quiz by itself, which is why the handlers are connected before
    // Open. The entry is searched for because other signals may be logged around it.
    EXPECT_NE(std::find(told.begin(), told.end(), "composed 0"), told.end());
    told.clear();
    m.PageDown();
    EXPECT_NE(std::find(told.begin(), told.end(), "page " + std::to_string(m.m_nFirstIndex)), told.end());
    EXPECT_EQ(told.back(), "focus");
    told.clear();
    DlgSetup->CheckBoxCorrectInstantly->setChecked(true);
    TXDBRecord* pItem = m.m_pPagedRecords.front()->Record();
    ASSERT_NE(pItem, nullptr);
    // Calls the handler directly instead of clicking an answer. With instant correction on, it
    // must report this item once and emit none of the other signals logged here.
    m.OnAnswerClicked(m.m_pPagedRecords.front(), pItem);
    EXPECT_EQ(told, std::vector<std::string>{"corrected " + std::to_string(pItem->nNumber)});
    told.clear();
    m.QuizShowResults->trigger();
    // The test picked no answers, so all 12 questions count as errors and the quiz fails.
    EXPECT_EQ(told, std::vector<std::string>{"scored 12 failed"});
}
