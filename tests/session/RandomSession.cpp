// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RandomSession.h"

#include "SessionDriver.h"
#include "app/Brivola.h"
#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "bank/Utils.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormDBSearch.h"
#include "forms/TFormMain.h"
#include "forms/TPictureZoom.h"
#include "forms/TQuizReader.h"
#include "forms/TReadingCommands.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Dialogs.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>
#include <deque>
#include <fstream>
#include <optional>
#include <random>
#include <set>

namespace
{

// Runs the whole program through a random but repeatable series of user actions. RunRandomSession
// writes the fixture files into a temporary folder and calls BrivolaMain, which hands the main
// window to TRandomSession::Start. Start puts hooks in place that answer the message boxes, file
// dialogs and modal forms, then gives the driver a step function. Each step performs one action
// and compares the program's state with what its widgets show; the last one closes the program
// instead. The choices come from one generator seeded by the caller, so an added or removed draw
// changes what follows it for the same seed.
void WriteText(const std::filesystem::path& Path, const std::string& Text)
{
    std::ofstream(Path, std::ios::binary) << Text;
}

// A few banks that differ where the program's paths differ: topics or none, pictures (one of them
// broken), several records sharing a number, a file that is no bank.
void WriteFixtures(const std::filesystem::path& Dir)
{
    TFixtureDb main;
    for (const char16_t* szTopic :
         {u"Segnali", u"Precedenze", u"Sorpasso", u"Velocit\u00E0", u"Fermata", u"Luci", u"Varie"})
        main.Topics.push_back(szTopic);
    for (int i = 0; i < 40; ++i)
    {
        // Indices 10 to 14 take number 10, which index 9 has already (9 + 1), so six records share
        // it and 11 to 15 are unused.
        TFixtureQuestion q = MakeQuestion(i >= 10 && i < 15 ? 10 : i + 1, 1 + i % 7);
        // Cleared first so that it does not stay set beside the answer chosen by i % 3; where that
        // is 0, the next line sets it again.
        q.bCorrect[0] = 0;
        q.bCorrect[i % 3] = 1;
        if (i % 4 == 0)
        {
            q.bHasImage = 1;
            q.Image = TinyJpeg();
            q.nImageSize = static_cast<int32_t>(q.Image.size());
        }
        main.Questions.push_back(q);
    }
    // Index 9 got no picture in the loop, as 9 % 4 is 1. The size agrees with the seven bytes, so
    // the content alone is wrong.
    main.Questions[9].bHasImage = 1; // a picture that is no JPEG
    main.Questions[9].Image = {'n', 'o', ' ', 'j', 'p', 'e', 'g'};
    main.Questions[9].nImageSize = 7;
    main.Write(Dir / "banca.db");

    TFixtureDb small;
    // No topics at all, although the questions below still carry topic 1.
    small.nTopics = 0;
    for (int i = 1; i <= 3; ++i)
        small.Questions.push_back(MakeQuestion(i, 1));
    small.Write(Dir / "piccola.db");

    // Every fifth question of the large bank is a true/false statement: two answers, the third slot empty.
    TFixtureDb large;
    large.Topics = {u"Uno", u"Due", u"Tre"};
    for (int i = 1; i <= 150; ++i)
    {
        TFixtureQuestion q = MakeQuestion(i, 1 + i % 3);
        if (i % 5 == 0)
        {
            q.Answers[0] = u"Vero";
            q.Answers[1] = u"Falso";
            q.Answers[2].clear();
            // Odd numbers are true and even ones false: question 5 has Vero as its right answer,
            // question 10 has Falso.
            q.bCorrect[0] = i % 2;
            q.bCorrect[1] = 1 - i % 2;
        }
        large.Questions.push_back(q);
    }
    large.Write(Dir / "grande.db");

    WriteText(Dir / "rotta.db", "questo non e' un database");
    // Mixes what an index file may hold: both line endings, a comment, a word that is no number,
    // an empty line and 10 twice. 40 is the highest number in banca.db.
    WriteText(Dir / "indici.txt", "1\n3\r\n10\n# commento\nabc\n\n40\n10\n");
    std::string repeated;
    // One number sixty times, and one that six records of banca.db share.
    for (int i = 0; i < 60; ++i)
        repeated += "10\n";
    WriteText(Dir / "ripetuto.txt", repeated);
    WriteText(Dir / "vuoto.txt", "# niente\n");
}

// Holds the generator and the prepared answers that the hooks read. The hooks and the driver's
// functions capture this object, so it must stay in place until BrivolaMain has returned and the
// hooks are cleared.
class TRandomSession
{
public:
    TRandomSession(const std::filesystem::path& Dir, uint64_t nSeed, int nSteps)
        : m_Dir(Dir), m_nSeed(nSeed), m_nSteps(nSteps), m_Rng(nSeed)
    {
    }

    void Start(TFormMain& Main);
    bool Failed() const { return m_Driver.Failed(); }

private:
    bool Step(int nStep);
    void Act();
    void Finish();
    void CheckInvariants();
    void ChangeSettings(TDlgSetup& Dlg);

    // Gives 0 to nCount - 1, so nCount must be at least 1; callers check for empty lists first.
    // The standard leaves open how distributions turn random bits into values, so a seed repeats a
    // session only with the same standard library.
    int Pick(int nCount) { return std::uniform_int_distribution<int>(0, nCount - 1)(m_Rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_Rng); }
    // The result refers into Values. With a list written in the call it lives to the end of that
    // statement, so callers copy it or use it there.
    template <typename T> const T& OneOf(const std::vector<T>& Values)
    {
        return Values[Pick(static_cast<int>(Values.size()))];
    }
    QString PathOf(const std::string& Name) const { return QString::fromStdString((m_Dir / Name).string()); }
    // Called before the action it describes wherever the action could fail, so the trace on stderr
    // names the culprit even when the program dies in it. The last twelve entries are kept for the
    // failure report.
    void Note(const std::string& Action)
    {
        m_Recent.push_back(std::to_string(m_Driver.StepIndex()) + ": " + Action);
        if (m_bTrace)
            std::fprintf(stderr, "%s\n", m_Recent.back().c_str());
        if (m_Recent.size() > 12)
            m_Recent.pop_front();
    }
    TFormDBRecord* VisibleCard();
    void Expect(bool bOk, const QString& What) { m_Driver.Expect(bOk, What); }

    std::filesystem::path m_Dir;
    uint64_t m_nSeed;
    int m_nSteps;
    std::mt19937_64 m_Rng;
    TSessionDriver m_Driver;
    TFormMain* m_pMain = nullptr;
    std::deque<std::string> m_Recent;
    // What the next file dialog returns; empty means cancelled. It is set before the action that
    // opens the dialog.
    std::optional<QString> m_NextFile;
    // Stays false until Finish, so that no confirmation ends the program early.
    bool m_bAnswerYes = false;
    const bool m_bTrace = qEnvironmentVariableIsSet("BRIVO_SESSION_TRACE");
};

// The hooks must be in place before the driver's first step: that step already opens a bank, and a
// dialog without an answer would wait for a person.
void TRandomSession::Start(TFormMain& Main)
{
    m_pMain = &Main;
    // The quiz draws follow the session's seed, so a failure replays exactly.
    TRandom::Seed(static_cast<uint32_t>(m_nSeed));
    // Reads m_bAnswerYes when the box appears, not now, so each action can choose its answer
    // beforehand.
    SetMessageBoxHook(
        [this](const TMessageBoxRequest& Request)
        {
            if (Request.Buttons == TMsgButtons::YesNo)
                return m_bAnswerYes ? TMsgResult::Yes : TMsgResult::No;
            return TMsgResult::Ok;
        });
    SetFileDialogHook([this](const TFileDialogRequest&) { return m_NextFile; });
    SetModalHook(
        [this](QDialog& Dialog)
        {
            // ChangeSettings has pressed OK or rejected by this point, so the caller receives the
            // outcome the dialog recorded.
            if (&Dialog == DlgSetup)
            {
                ChangeSettings(*DlgSetup);
                return Dialog.result();
            }
            // Half of the searches run with a keyword, the empty one included. The form is then
            // closed as rejected, like the other modal dialogs.
            if (&Dialog == FormDBSearch && Chance(0.5))
            {
                FormDBSearch->EditKeyword->setText(
                    QString::fromStdString(OneOf<std::string>({"Domanda", "1", "x", ""})));
                FormDBSearch->ButtonSearch->click();
            }
            return static_cast<int>(QDialog::Rejected);
        });
    // The second function builds the failure report from the seed, the step count and the noted
    // actions: what is needed to run the session again.
    m_Driver.Start([this](int nStep) { return Step(nStep); },
                   [this]
                   {
                       std::string s = "random session seed " + std::to_string(m_nSeed) + ", " +
                                       std::to_string(m_nSteps) + " steps; the last actions:";
                       for (const std::string& a : m_Recent)
                           s += "\n  " + a;
                       return s;
                   });
}

// Steps 0 to nSteps - 1 act and are checked. The one after them closes the program and skips the
// checks, since the window they read is on its way out; false tells the driver to stop.
bool TRandomSession::Step(int nStep)
{
    if (nStep >= m_nSteps)
    {
        Finish();
        return false;
    }
    if (nStep == 0)
    {
        // A person starts by opening a bank.
        m_NextFile = PathOf("banca.db");
        Note("open " + m_NextFile->toStdString());
        m_pMain->FileOpenDatabase->trigger();
    }
    else
        Act();
    CheckInvariants();
    return true;
}

// Picks one of the cards on screen, or returns null when there are none, as with no bank open. No
// number is drawn in that case.
TFormDBRecord* TRandomSession::VisibleCard()
{
    std::vector<TFormDBRecord*> shown;
    for (TFormDBRecord* pCard : m_pMain->m_pPagedRecords)
        if (pCard->isVisible())
            shown.push_back(pCard);
    return shown.empty() ? nullptr : shown[Pick(static_cast<int>(shown.size()))];
}

// Runs in place of the dialog's own event loop, called by the modal hook. Values go in without
// regard to whether they make sense, so the dialog's own checks are exercised too.
void TRandomSession::ChangeSettings(TDlgSetup& Dlg)
{
    // What a person could change: only enabled controls, by clicks and typing.
    auto click = [&](QCheckBox* pBox)
    {
        if (Chance(0.25))
            QTest::mouseClick(pBox, Qt::LeftButton);
    };
    std::vector<QCheckBox*> boxes = {Dlg.CheckBoxExamSimulation, Dlg.CheckBoxIndexFromFile,
                                     Dlg.CheckBoxCorrectInstantly, Dlg.CheckBoxAutoScroll, Dlg.CheckBoxTodaysExam};
    // Varies the order of the clicks, as one box may change what the next finds enabled. The list
    // starts in a fixed order, so the result depends on m_Rng alone.
    std::shuffle(boxes.begin(), boxes.end(), m_Rng);
    for (QCheckBox* pBox : boxes)
        click(pBox);
    // Reading each question as it arrives: the voice then follows every move.
    if (Chance(0.1))
        QTest::mouseClick(Dlg.CheckBoxReadOnArrival, Qt::LeftButton);
    // setCurrentIndex and setText work on disabled controls as well, so isEnabled() has to be
    // asked here and below. The count check keeps Pick from an empty range.
    if (Dlg.ComboBoxTopicId->isEnabled() && Dlg.ComboBoxTopicId->count() > 0 && Chance(0.5))
        Dlg.ComboBoxTopicId->setCurrentIndex(Pick(Dlg.ComboBoxTopicId->count()));
    // Half the time a number from -5 to 194, otherwise text that is empty, no number, out of range
    // or padded with spaces.
    if (Dlg.EditQuizCount->isEnabled() && Chance(0.5))
        Dlg.EditQuizCount->setText(Chance(0.5) ? QString::number(Pick(200) - 5)
                                               : QString::fromStdString(OneOf<std::string>(
                                                     {"", "abc", "0", "-3", "12345678901", "7.5", " 12 ", "20"})));
    if (Dlg.EditQuizThreshold->isEnabled() && Chance(0.5))
    {
        std::string t = OneOf<std::string>({"15", "0", "43", "-5", "100", "12.5", "abc", "", "1e5",
                                            "0.000000000000000000000000000000000001", "99999999999999999999"});
        if (Chance(0.3))
        {
            // A whole part from 0 to 100 and then 1 to 60 decimals, since the loop counts from
            // Pick(60) down to 0 inclusive.
            t = std::to_string(Pick(101)) + ".";
            for (int i = Pick(60); i >= 0; --i)
                t += static_cast<char>('0' + Pick(10));
        }
        Dlg.EditQuizThreshold->setText(QString::fromStdString(t));
    }
    // errori.txt exists only after the error list was saved in an earlier step, and manca.txt is
    // not among the fixtures. The empty name gives the folder itself.
    if (Dlg.EditIndexFile->isEnabled() && Chance(0.5))
        Dlg.EditIndexFile->setText(
            PathOf(OneOf<std::string>({"indici.txt", "ripetuto.txt", "vuoto.txt", "errori.txt", "manca.txt", ""})));
    if (Dlg.EditExamMinutes->isEnabled() && Chance(0.5))
        Dlg.EditExamMinutes->setText(
            QString::fromStdString(OneOf<std::string>({"20", "40", "1", "0", "-7", "abc", ""})));
    // Enter in a number field checks the count there and then.
    if (Chance(0.2))
        QTest::keyClick(Chance(0.5) ? Dlg.EditQuizCount : Dlg.EditQuizThreshold, Qt::Key_Return);
    if (Chance(0.7))
        Dlg.ButtonOk->click();
    else
        Dlg.reject();
}

// Draws one action by weight: a branch's share is the distance between its bound and the one
// before, so 25 to 31 gives keys on a card 7 chances in 104. A new action needs its own range and
// a larger Pick. An action with nothing to work on returns through Note, and the step still
// counts.
void TRandomSession::Act()
{
    TFormMain& m = *m_pMain;
    const int nAction = Pick(104);
    if (nAction >= 100)
    {
        // Reading aloud, with the real voice: a card, the page, or stopping.
        switch (Pick(4))
        {
        case 0: Note("read the card"); return m.Reading->QuizReadQuestion->trigger();
        case 1: Note("read the card with the button"); return m.Reading->SpeedButtonRead->click();
        case 2: Note("read the page"); return m.Reading->QuizReadPage->trigger();
        default:
        {
            Note("key Escape");
            QWidget* pFocus = QApplication::focusWidget();
            return QTest::keyClick(pFocus ? pFocus : static_cast<QWidget*>(&m), Qt::Key_Escape);
        }
        }
    }
    if (nAction < 25)
    {
        TFormDBRecord* pCard = VisibleCard();
        if (pCard == nullptr)
            return Note("no card to tick");
        const int nBox = Pick(3);
        // The third box is hidden for a true/false statement, whose third answer is empty.
        QCheckBox* boxes[] = {pCard->CheckBox1, pCard->CheckBox2, pCard->CheckBox3};
        // A person clicks only a box that is there.
        if (boxes[nBox]->isHidden())
            return Note("no box " + std::to_string(nBox + 1) + " on " + pCard->objectName().toStdString());
        Note("tick box " + std::to_string(nBox + 1) + " of " + pCard->objectName().toStdString());
        QTest::mouseClick(boxes[nBox], Qt::LeftButton);
    }
    else if (nAction < 32)
    {
        TFormDBRecord* pCard = VisibleCard();
        if (pCard == nullptr)
            return Note("no card to key");
        const int nKey = Pick(3);
        Note("key " + std::to_string(nKey + 1) + " on " + pCard->objectName().toStdString());
        // The key goes to the card, as it does for a person who has moved to it; the codes Key_1
        // to Key_3 are consecutive.
        pCard->setFocus();
        QTest::keyClick(pCard, static_cast<Qt::Key>(Qt::Key_1 + nKey));
    }
    else if (nAction < 42)
    {
        const bool bDown = Chance(0.5);
        const bool bCtrl = Chance(0.3);
        TFormDBRecord* pCard = Chance(0.5) ? VisibleCard() : nullptr;
        // A text edit takes wheel events on its viewport, not on the frame around it.
        QWidget* pTarget = pCard ? static_cast<QWidget*>(pCard->MemoAnswer2->viewport()) : static_cast<QWidget*>(&m);
        Note(std::string("wheel ") + (bDown ? "down" : "up") + (bCtrl ? " with Ctrl" : "") + " over " +
             pTarget->objectName().toStdString());
        // 120 is one notch of an ordinary wheel in Qt's eighths of a degree; negative turns
        // towards the user.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, bDown ? -120 : 120), Qt::NoButton,
                          bCtrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pTarget, &wheel);
    }
    else if (nAction < 48)
    {
        const bool bDown = Chance(0.5);
        Note(std::string("key ") + (bDown ? "Page Down" : "Page Up"));
        // There is no focus widget while no window is active; the key then goes to the main
        // window.
        QWidget* pFocus = QApplication::focusWidget();
        QTest::keyClick(pFocus ? pFocus : static_cast<QWidget*>(&m), bDown ? Qt::Key_PageDown : Qt::Key_PageUp);
    }
    else if (nAction < 50)
    {
        Note("key Tab");
        QWidget* pFocus = QApplication::focusWidget();
        QTest::keyClick(pFocus ? pFocus : static_cast<QWidget*>(&m), Qt::Key_Tab);
    }
    else if (nAction < 57)
    {
        if (!m.ScrollBar->isVisible())
            return Note("no scroll bar");
        const QAbstractSlider::SliderAction actions[] = {
            QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
            QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
            QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum,
            QAbstractSlider::SliderMove};
        const QAbstractSlider::SliderAction action = actions[Pick(7)];
        // The move action takes the slider where it stands, so the position is set first. Adding 1
        // to the span lets the maximum be drawn and keeps Pick's argument at 1 when the bar has a
        // single position.
        if (action == QAbstractSlider::SliderMove)
            m.ScrollBar->setSliderPosition(m.ScrollBar->minimum() +
                                           Pick(m.ScrollBar->maximum() - m.ScrollBar->minimum() + 1));
        Note("scroll bar action " + std::to_string(action));
        m.ScrollBar->triggerAction(action);
    }
    else if (nAction < 65)
    {
        Note("new quiz");
        // Here and in the branches below, the menu entry and the toolbar button are used equally
        // often.
        Chance(0.5) ? m.NewQuiz->trigger() : m.SpeedButtonNewQuiz->click();
    }
    else if (nAction < 71)
    {
        Note("show results");
        Chance(0.5) ? m.QuizShowResults->trigger() : m.SpeedButtonResults->click();
    }
    else if (nAction < 79)
    {
        Note("settings");
        Chance(0.5) ? m.SettingsSetup->trigger() : m.SpeedButtonSetup->click();
    }
    else if (nAction < 83)
    {
        // Repeated names are weights: when not cancelled, banca.db comes up three times in eight
        // and grande.db twice. rotta.db holds plain text and manca.db does not exist.
        m_NextFile = Chance(0.15) ? std::nullopt
                                  : std::optional<QString>(PathOf(
                                        OneOf<std::string>({"banca.db", "banca.db", "banca.db", "grande.db",
                                                            "grande.db", "piccola.db", "rotta.db", "manca.db"})));
        Note("open " + (m_NextFile ? m_NextFile->toStdString() : std::string("(cancelled)")));
        Chance(0.5) ? m.FileOpenDatabase->trigger() : m.SpeedButtonOpenDB->click();
    }
    else if (nAction < 86)
    {
        // The folder cartella-mancante is not made by the fixtures, which exercises a save to a
        // path that does not exist.
        m_NextFile = Chance(0.15) ? std::nullopt
                                  : std::optional<QString>(PathOf(OneOf<std::string>(
                                        {"errori.txt", "errori.txt", "cartella-mancante/errori.txt"})));
        Note("save the error list to " + (m_NextFile ? m_NextFile->toStdString() : std::string("(cancelled)")));
        m.FileSaveErrorList->trigger();
    }
    else if (nAction < 88)
    {
        Note("exit, answered No");
        m_bAnswerYes = false;
        Chance(0.5) ? m.FileExit->trigger() : m.SpeedButtonExit->click();
    }
    else if (nAction < 90)
    {
        Note("keyword search");
        m.ToolsSearch->trigger();
    }
    else if (nAction < 91)
    {
        Note("about");
        Chance(0.5) ? m.HelpAbout->trigger() : m.SpeedButtonAbout->click();
    }
    else if (nAction < 95)
    {
        // Now and then minutes go by at once, so that today's exam runs out.
        const int nSeconds = Chance(0.3) ? Pick(25 * 60) : 0;
        Note("clock tick after " + std::to_string(nSeconds) + " seconds more");
        // The clock is moved before the tick, and the tick is called directly, so that the program
        // notices the jump before the checks of this step.
        PassTimeForTest(nSeconds * 1000LL);
        m.TimerTimer();
    }
    else
    {
        // A picture opens larger; Escape or a click closes it again.
        for (QWidget* pWindow : QApplication::topLevelWidgets())
            if (auto* pZoom = qobject_cast<TPictureZoom*>(pWindow); pZoom && pZoom->isVisible())
            {
                Note("close the picture");
                // Leaves the loop at once, since the click or key may close the window that pZoom
                // points to.
                return Chance(0.5) ? QTest::keyClick(pZoom, Qt::Key_Escape) : QTest::mouseClick(pZoom, Qt::LeftButton);
            }
        TFormDBRecord* pCard = VisibleCard();
        if (pCard == nullptr)
            return Note("no picture to click");
        Note("click the picture of " + pCard->objectName().toStdString());
        QTest::mouseClick(pCard->Image, Qt::LeftButton);
    }
}

// Compares the main window's own data with the bank and with its widgets, from the item list over
// the scroll bar and the error list to the cards, the reader and the clock. It changes nothing, so
// it can run after any action.
void TRandomSession::CheckInvariants()
{
    TFormMain& m = *m_pMain;
    const int n = static_cast<int>(m.m_pSelRecords.size());
    Expect(m.m_nRecords == n, QStringLiteral("m_nRecords %1 for %2 items").arg(m.m_nRecords).arg(n));
    const TVecDBRecords& records = DataBanker->GetRecords();
    std::set<int> itemIds;
    for (int j = 0; j < n; ++j)
    {
        // The place in the list and the printed number go together: index 0 is question 1. The
        // pointer must lie within the current record array, which catches items left over from a
        // bank that has been replaced.
        const TXDBRecord* pItem = m.m_pSelRecords[j];
        Expect(pItem->nNumber == j + 1, QStringLiteral("item %1 is numbered %2").arg(j).arg(pItem->nNumber));
        Expect(!records.empty() && pItem->pDBRecord >= records.data() &&
                   pItem->pDBRecord < records.data() + records.size(),
               QStringLiteral("item %1 points into the bank").arg(j));
        itemIds.insert(pItem->pDBRecord->nId);
    }

    // The scroll bar spans the quiz and stands at the first shown item.
    Expect(m.ScrollBar->minimum() == 0 && m.ScrollBar->maximum() == std::max(0, n - 1),
           QStringLiteral("scroll range %1..%2 for %3 items")
               .arg(m.ScrollBar->minimum())
               .arg(m.ScrollBar->maximum())
               .arg(n));
    Expect(m.m_nFirstIndex >= 0 && m.m_nFirstIndex <= std::max(0, n - 1),
           QStringLiteral("first index %1 for %2 items").arg(m.m_nFirstIndex).arg(n));
    Expect(m.ScrollBar->value() == (n > 0 ? m.m_nFirstIndex : 0),
           QStringLiteral("scroll position %1, first index %2").arg(m.ScrollBar->value()).arg(m.m_nFirstIndex));

    // The error list: each wrong question once, and only questions of this quiz.
    const std::set<int> errors(m.m_ErrorList.begin(), m.m_ErrorList.end());
    Expect(errors.size() == m.m_ErrorList.size(), QStringLiteral("the error list repeats a number"));
    for (int nId : errors)
        Expect(itemIds.count(nId) == 1, QStringLiteral("error %1 is no question of the quiz").arg(nId));

    // Card i shows item first + i, as far as the quiz goes; the others are blank and hidden.
    for (int i = 0; i < DBRECORDSPERPAGE; ++i)
    {
        const TFormDBRecord* pCard = m.m_pPagedRecords[i];
        const int j = m.m_nFirstIndex + i;
        // With 12 items and first index 11, card 0 shows the last one and the other cards expect
        // null.
        TXDBRecord* pExpected = n > 0 && j < n ? m.m_pSelRecords[j] : nullptr;
        Expect(pCard->Record() == pExpected, QStringLiteral("card %1 is bound to the wrong item").arg(i));
        // isHidden() gives the card's own state, whereas isVisible() would also be false while a
        // parent is hidden.
        Expect(pCard->isHidden() == (pExpected == nullptr),
               QStringLiteral("card %1 shown: %2").arg(i).arg(!pCard->isHidden()));
        if (pExpected == nullptr)
            continue;
        // The label pads the quiz number to three digits, so item 7 reads "  Q 007"; the other
        // label shows the record's id in the bank.
        Expect(pCard->LabelOrgId->text() == QString::number(pExpected->pDBRecord->nId) &&
                   pCard->LabelId->text() == QString::asprintf("  Q %03d", pExpected->nNumber),
               QStringLiteral("card %1 shows another question").arg(i));
        const QCheckBox* boxes[] = {pCard->CheckBox1, pCard->CheckBox2, pCard->CheckBox3};
        for (int k = 0; k < 3; ++k)
        {
            // The stored answers count only once bAnswered is set; before that the three boxes
            // must be empty.
            Expect(boxes[k]->isChecked() == (pExpected->bAnswered && pExpected->bAnswers[k]),
                   QStringLiteral("box %1 of card %2 does not show the answer").arg(k + 1).arg(i));
            // An answer whose first character is the terminator is empty and must have no box.
            Expect(boxes[k]->isHidden() == (pExpected->pDBRecord->wszAnswer[k][0] == u'\0'),
                   QStringLiteral("box %1 of card %2 is shown for no answer, or hidden for one").arg(k + 1).arg(i));
        }
        Expect(!TQuizRules::IsTrueFalse(*pExpected->pDBRecord) || !(pExpected->bAnswers[0] && pExpected->bAnswers[1]),
               QStringLiteral("card %1 holds a statement both true and false").arg(i));
        if (m.m_bResultsShown)
            Expect(!boxes[0]->isEnabled() && !boxes[1]->isEnabled() && !boxes[2]->isEnabled(),
                   QStringLiteral("card %1 takes answers after the results").arg(i));
    }
    // At most the one card being read is framed, and it shows a question.
    int nFramed = 0;
    for (const TFormDBRecord* pCard : m.m_pPagedRecords)
        if (pCard->IsReading())
        {
            ++nFramed;
            // The frame and the reader must agree on the card, and a card without a record cannot
            // be the one being read.
            Expect(pCard == m.Reading->Reader->Card() && pCard->Record() != nullptr,
                   QStringLiteral("a framed card that is not being read"));
        }
    Expect(nFramed <= 1, QStringLiteral("%1 cards framed as read").arg(nFramed));
    if (m.m_bResultsShown)
        Expect(!m.Timer->isActive(), QStringLiteral("the clock runs after the results"));
    // Today's exam: at most thirty, and never a countdown left running past its end.
    if (m.m_Run.IsTodaysExam())
        Expect(n <= TQuizRules::TODAYSEXAMSIZE, QStringLiteral("today's exam of %1 items").arg(n));
    // The two seconds allow for the time between ticks: with a limit of 1200, 1201 seconds gone
    // still pass while the timer runs and 1202 do not.
    if (m.m_Run.ExamSeconds() > 0 && m.Timer->isActive())
        Expect(m.m_Run.Clock().SecondsGone(MonotonicMs()) < m.m_Run.ExamSeconds() + 2,
               QStringLiteral("today's exam runs past its time"));
    Expect(m.PanelScroller->isHidden() == !DataBanker->HasRecords(), QStringLiteral("the cards' panel shows no bank"));
}

void TRandomSession::Finish()
{
    TFormMain& m = *m_pMain;
    // A person closes the enlarged picture before anything else.
    for (QWidget* pWindow : QApplication::topLevelWidgets())
        if (auto* pZoom = qobject_cast<TPictureZoom*>(pWindow); pZoom && pZoom->isVisible())
            pZoom->close();
    // Must come before the exit is triggered, as the message box hook reads it while that call is
    // still running.
    m_bAnswerYes = true;
    switch (Pick(3))
    {
    case 0:
        Note("exit from the menu, answered Yes");
        m.FileExit->trigger();
        break;
    case 1:
        Note("exit from the button, answered Yes");
        m.SpeedButtonExit->click();
        break;
    default:
        Note("close from the title bar");
        // Closes the native window, the path a click on the title bar takes, instead of the
        // program's own exit action.
        m.windowHandle()->close();
        break;
    }
}

} // namespace

// Returns 0 when all went well, 3 when a check failed, and otherwise the program's own exit
// status. Settings are moved to the temporary folder before BrivolaMain starts, so that the
// session works with its own.
int RunRandomSession(int nSteps, uint64_t nSeed)
{
    TTempDir dir;
    KeepSettingsIn(dir / "config");
    WriteFixtures(dir.Path());
    TRandomSession session(dir.Path(), nSeed, nSteps);
    // A history of its own in the session's folder, never the user's.
    std::string name = "brivo", option = "--studio", studio = (dir.Path() / "studio.sqlite").string();
    int argc = 3;
    // argv needs writable characters, so the strings are named variables that outlive the call;
    // the null at the end is not counted in argc.
    char* argv[] = {name.data(), option.data(), studio.data(), nullptr};
    const int nStatus = BrivolaMain(argc, argv, [&](TFormMain& Main) { session.Start(Main); });
    // The hooks point into session, which ends with this function, so they are cleared before it
    // goes.
    SetMessageBoxHook({});
    SetFileDialogHook({});
    SetModalHook({});
    // A failed check outranks the exit status, since the program may still have closed with 0.
    const int nResult = session.Failed() ? 3 : nStatus;
    if (nResult != 0)
        std::fprintf(stderr, "random session FAILED: seed %llu, %d steps, status %d\n",
                     static_cast<unsigned long long>(nSeed), nSteps, nResult);
    return nResult;
}
