// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScriptedSessions.h"

#include "FormsTestSupport.h"
#include "SessionDriver.h"
#include "app/Brivola.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgProfiles.h"
#include "forms/TDlgSetup.h"
#include "forms/TExamStrip.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TFormProgress.h"
#include "forms/TQuizPrinter.h"
#include "forms/TQuizReader.h"
#include "forms/TReadingCommands.h"
#include "platform/gui/Clock.h"
#include "platform/gui/EspeakSpeech.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

namespace
{

using TScript = std::vector<std::function<void(TFormMain&)>>;

// Holds what the steps of one session share. The steps capture it by reference and run long after
// Script has returned, so RunScriptedSession keeps it on its stack for the whole run of the
// program. A step first queues the answers to boxes and the names for file dialogs, then triggers
// the command that asks for them. Checks go to Driver, whose failures decide the exit status at
// the end.
struct TScriptContext
{
    // Set before the program starts. Sessions that hand something on, such as prima.csv from
    // study-export to study-import or risposte.txt from exam-crash to exam-resume, must be run
    // with the same folder.
    std::filesystem::path Dir;
    TSessionDriver Driver;
    TMessageBoxRecorder Boxes;
    TFileDialogAnswers Files;
    // A voice without its data, installed by a script as the program's engine.
    std::unique_ptr<TEspeakSpeech> Voice;

    QString PathOf(const char* szName) const { return QString::fromStdString((Dir / szName).string()); }
    // Saves Window as it is drawn, as NAME.png, or NAME-2x.png at twice the scale.
    void Shoot(QWidget& Window, const char* szName)
    {
        // Pending events are handled before the grab, so that the picture does not show the window
        // halfway through an activation or a change of layout.
        Window.activateWindow();
        QCoreApplication::processEvents();
        // Only the exact text "2" gives the -2x name. With another factor, or with none, the
        // picture gets the plain name and replaces one already saved under it.
        const char* szScale = std::getenv("QT_SCALE_FACTOR");
        const QString name =
            QString::fromLatin1(szName) +
            (szScale && std::string(szScale) == "2" ? QStringLiteral("-2x.png") : QStringLiteral(".png"));
        Driver.Expect(Window.grab().save(QString::fromStdString(Dir.string()) + QLatin1Char('/') + name),
                      QStringLiteral("the screenshot %1 is saved").arg(name));
    }
    // nCard counts from 0 among the cards on screen, not among the quiz's items; nBox counts from
    // 1 to 3. Tick(m, 1, 2) clicks the second box of the second card. Neither is checked against
    // its range. The same card stands for another item once the page has scrolled: with
    // m_nFirstIndex at 3, card 0 is the quiz's fourth item.
    void Tick(TFormMain& m, int nCard, int nBox)
    {
        TFormDBRecord* pCard = m.m_pPagedRecords[nCard];
        QCheckBox* boxes[] = {pCard->CheckBox1, pCard->CheckBox2, pCard->CheckBox3};
        QTest::mouseClick(boxes[nBox - 1], Qt::LeftButton);
    }
    // The answer is assigned, not appended, so one left over from an earlier step cannot be taken
    // for this question. It has to be there before the trigger, because the question is asked
    // while the command runs.
    void ExitWithYes(TFormMain& m)
    {
        Boxes.Answers = {TMsgResult::Yes};
        m.FileExit->trigger();
    }
    // Leaves the queued answers as they are, unlike ExitWithYes. The window must have been shown
    // already, since a widget has no window handle before its native window exists.
    void CloseFromTitleBar(TFormMain& m)
    {
        // The window system's close request, as its title bar's close button sends it.
        m.windowHandle()->close();
    }
    // Opens the settings with their toolbar button, makes Change, and closes them with OK.
    void ChangeSettings(TFormMain& m, std::function<void()> Change)
    {
        // Runs in place of the modal dialog, while click() below is still on the stack, so Change
        // and the other captured references are valid. A dialog other than the settings gets no
        // change and keeps the result it has.
        SetModalHook(
            [&](QDialog& Dialog)
            {
                if (&Dialog == DlgSetup)
                {
                    Change();
                    DlgSetup->ButtonOk->click();
                }
                // After the click on OK this is the result the dialog gave itself, so the caller
                // of the dialog goes on just as after a real OK.
                return Dialog.result();
            });
        m.SpeedButtonSetup->click();
        // The hook refers to Change, a parameter of this call, and must not stay installed after
        // the return: the next dialog would call through a dangling reference.
        SetModalHook({});
    }
    // Saves the error list as errori.txt through the save command, and checks the file.
    void SaveErrorList(TFormMain& m)
    {
        // The name is queued first, because the save command takes it from the file dialog while
        // it runs.
        Files.Names.push_back(PathOf("errori.txt"));
        m.FileSaveErrorList->trigger();
        QFile saved(PathOf("errori.txt"));
        Driver.Expect(saved.open(QIODevice::ReadOnly), QStringLiteral("the error list is saved"));
        // One decimal id per line, each ended by CR LF, in the list's own order: ids 4 and 7 give
        // "4\r\n7\r\n", and an empty list gives an empty file. The file is opened without text
        // translation, so the line ends are compared byte for byte.
        QByteArray expected;
        for (int nId : m.m_ErrorList)
            expected += QByteArray::number(nId) + "\r\n";
        Driver.Expect(saved.readAll() == expected, QStringLiteral("the saved list is the error list"));
    }
    // The settings dialog's state in a few words, to compare with what a script set.
    static QString Settings()
    {
        // Topic and speech rate are combo box indexes, and the flags print as 0 or 1. Counts,
        // threshold and minutes are the text in the fields, so a changed spelling of the same
        // number would fail a comparison too. The scripts compare whole strings: a change in this
        // wording has to be made in each expected string as well.
        return QStringLiteral("topic %1, count %2, threshold %3, autoscroll %4, exam %5 (%6 min), rate %7, remember %8")
            .arg(DlgSetup->ComboBoxTopicId->currentIndex())
            .arg(DlgSetup->EditQuizCount->text(), DlgSetup->EditQuizThreshold->text())
            .arg(DlgSetup->IsAutoScroll())
            .arg(DlgSetup->IsTodaysExam())
            .arg(DlgSetup->EditExamMinutes->text())
            .arg(DlgSetup->ComboBoxSpeechRate->currentIndex())
            .arg(DlgSetup->CheckBoxRemember->isChecked());
    }
    void ExpectSettings(const QString& Expected)
    {
        Driver.Expect(Settings() == Expected, QStringLiteral("settings \"%1\", not \"%2\"").arg(Expected, Settings()));
    }
    // Checks two things: the size of the quiz, and that no message box is on record. After a step
    // that rightly raised a box, either clear Boxes.Boxes first or compare m_pSelRecords.size()
    // directly, as profile-settings-3 does.
    void ExpectQuizOf(TFormMain& m, size_t nItems)
    {
        Driver.Expect(m.m_pSelRecords.size() == nItems,
                      QStringLiteral("a quiz of %1 items, not %2").arg(nItems).arg(m.m_pSelRecords.size()));
        // The text is built before Expect is called, even when the check holds, so front() needs
        // its own test for an empty list.
        Driver.Expect(Boxes.Boxes.empty(), QStringLiteral("no message, not: ") +
                                               (Boxes.Boxes.empty() ? QString() : Boxes.Boxes.front().Text));
    }
};

// Triggers the File menu's command named Name (its object name).
void TriggerFileCommand(TFormMain& m, const char* szName, TScriptContext& c)
{
    // findChild gives null when no action has that object name. The check reports it, and the
    // second test of the pointer keeps the trigger from going through null afterwards.
    QAction* pAction = m.findChild<QAction*>(QString::fromLatin1(szName));
    c.Driver.Expect(pAction != nullptr && pAction->isEnabled(), QStringLiteral("File has %1").arg(szName));
    if (pAction)
        pAction->trigger();
}

// Gives the steps of the session called Name, in the order they run, or an empty list for an
// unknown name. The lambdas run after this function has returned: they may refer to c, which
// belongs to the caller, but a local of this function has to be captured by value or be static.
TScript Script(const std::string& Name, TScriptContext& c)
{
    // Today's exam runs out with one answer marked as a guess; the history keeps it all.
    if (Name == "study-exam")
        return {
            [&](TFormMain& m)
            {
                // Twenty is the default count of the settings, and today's exam has 30 statements.
                // This session therefore needs a larger bank than the twelve questions of
                // WriteSessionBank, and so do the other sessions that expect 20 and 30.
                c.ExpectQuizOf(m, 20);
                c.ChangeSettings(m, [] { DlgSetup->CheckBoxTodaysExam->setChecked(true); });
                // Ticking today's exam in the settings does not replace the quiz on screen; the
                // new quiz does, and goes from 20 items to 30.
                m.SpeedButtonNewQuiz->click();
                c.ExpectQuizOf(m, 30);
            },
            [&](TFormMain& m)
            {
                c.Tick(m, 0, 1);
                TFormDBRecord* pCard = m.m_pPagedRecords[0];
                pCard->setFocus();
                QTest::keyClick(pCard, Qt::Key_G);
                c.Driver.Expect(pCard->Record()->bGuessed && pCard->ButtonGuess->isChecked(),
                                QStringLiteral("G marks the answer as a guess"));
                c.Tick(m, 1, 2);
            },
            [&](TFormMain& m)
            {
                // The exam lasts 1200 seconds, so 1201 puts the clock one second past its end.
                // TimerTimer is called directly to make the form look at the clock now, with no
                // real waiting. Of the two answers given only the first was marked with G, hence
                // the single guess in the result.
                PassTimeForTest(1201 * 1000);
                m.TimerTimer();
                c.Driver.Expect(m.m_bResultsShown && m.LabelInfo->text().contains(QStringLiteral("Indovinate: 1.")),
                                QStringLiteral("the result counts the guess apart, not: ") + m.LabelInfo->text());
                c.Driver.Expect(
                    m.m_pPagedRecords[0]->LabelVerdict->accessibleName().endsWith(QStringLiteral(", indovinata")),
                    QStringLiteral("the card says its answer was a guess"));
                c.Driver.Expect(c.Boxes.Boxes.empty(), QStringLiteral("recording says nothing"));
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // Studies, sits today's exam, reads Progressi and reviews.
    if (Name == "study-ready")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 20);
                for (int i = 0; i < 2; ++i)
                    c.Tick(m, i, 1);
                // The practice quiz is scored before the exam replaces it: its 20 items and the
                // exam's 30 make the fifty answers that the Progressi step counts on.
                m.QuizShowResults->trigger();
                c.ChangeSettings(m, [] { DlgSetup->CheckBoxTodaysExam->setChecked(true); });
                m.SpeedButtonNewQuiz->click();
                c.ExpectQuizOf(m, 30);
            },
            [&](TFormMain& m)
            {
                PassTimeForTest(1201 * 1000);
                m.TimerTimer();
                c.Driver.Expect(m.m_bResultsShown, QStringLiteral("the exam ran out"));
            },
            [&](TFormMain& m)
            {
                m.findChild<QAction*>(QStringLiteral("QuizProgress"))->trigger();
                TFormProgress* pForm = m.FormProgress;
                c.Driver.Expect(pForm->isVisible(), QStringLiteral("Quiz \u2192 Progressi\u2026 opens the window"));
                // Fifty answers: the chance is given.
                c.Driver.Expect(pForm->LabelChance->text().startsWith(
                                    QStringLiteral("Probabilit\u00E0 di superare l'esame di oggi: ")),
                                QStringLiteral("the chance of passing, not: ") + pForm->LabelChance->text());
                // A single row holds only if the history had no exam before this session, so it
                // needs a fresh one. No statement of the exam was answered, so it cannot have been
                // passed.
                c.Driver.Expect(pForm->GridExams->rowCount() == 1 &&
                                    pForm->GridExams->item(0, 2)->text() == QStringLiteral("non superato"),
                                QStringLiteral("the exam sat is listed"));
                QTest::keyClick(pForm, Qt::Key_Escape);
                c.Driver.Expect(!pForm->isVisible(), QStringLiteral("Esc closes Progressi"));
            },
            [&](TFormMain& m)
            {
                c.ChangeSettings(m,
                                 []
                                 {
                                     // Today's exam is still ticked from the first step. A quiz of
                                     // 10 instead of 30 shows that the review has taken its place
                                     // and follows the count.
                                     DlgSetup->CheckBoxReview->setChecked(true);
                                     DlgSetup->EditQuizCount->setText(QStringLiteral("10"));
                                 });
                m.SpeedButtonNewQuiz->click();
                c.ExpectQuizOf(m, 10);
                m.QuizShowResults->trigger();
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    if (Name == "study-export")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 20);
                // Leaves prima.csv in the session's folder, where study-import looks for it.
                c.Files.Names.push_back(c.PathOf("prima.csv"));
                TriggerFileCommand(m, "FileExportProgress", c);
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    if (Name == "study-import")
        return {
            [&](TFormMain& m)
            {
                // Has to come before the two commands: both leave a message on record, and this
                // check refuses any.
                c.ExpectQuizOf(m, 20);
                // Needs the file written by study-export, and a history holding none of its
                // answers. The expected text has 30 new and 0 already present, so importing into
                // the history they came from would give other counts.
                c.Files.Names.push_back(c.PathOf("prima.csv"));
                TriggerFileCommand(m, "FileImportProgress", c);
                // The names are used one per command, import first. The second export writes down
                // the history as it stands after the import.
                c.Files.Names.push_back(c.PathOf("dopo.csv"));
                TriggerFileCommand(m, "FileExportProgress", c);
                // Two messages are expected, one from each command; the size is tested first so
                // that texts[0] exists.
                const std::vector<QString> texts = c.Boxes.Texts();
                c.Driver.Expect(texts.size() == 2 &&
                                    texts[0] ==
                                        QStringLiteral("Progressi importati: 30 risposte nuove, 0 gi\u00E0 presenti."),
                                QStringLiteral("the import says what it added"));
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    if (Name == "tick-exit")
        return {
            [&](TFormMain& m)
            {
                // The default count is 20, but the bank of WriteSessionBank has only 12 questions,
                // so the quiz has 12.
                c.ExpectQuizOf(m, 12);
                c.Tick(m, 0, 1);
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    if (Name == "tick-close")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 12);
                c.Tick(m, 1, 2);
                c.Tick(m, 0, 3);
            },
            [&](TFormMain& m) { c.CloseFromTitleBar(m); },
        };
    if (Name == "read-aloud")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 12);
                // The reader, the card and the speech engine each keep a state of their own, and
                // the three must agree that reading has begun.
                m.Reading->QuizReadQuestion->trigger();
                c.Driver.Expect(m.Reading->Reader->IsReading() && m.m_pPagedRecords[0]->IsReading() &&
                                    Speech().IsSpeaking(),
                                QStringLiteral("L reads the first card"));
                c.Driver.Expect(c.Boxes.Boxes.empty(), QStringLiteral("the voice reads without a message"));
            },
            [&](TFormMain& m)
            {
                // A real wait that keeps handling events. The voice plays in real time, so
                // PassTimeForTest would not bring any samples to the device.
                QTest::qWait(400);
                // The cast gives null if another kind of engine is installed; the test before the
                // probe then fails the check instead of dereferencing it.
                auto* pVoice = dynamic_cast<TEspeakSpeech*>(&Speech());
                c.Driver.Expect(pVoice != nullptr && TEspeakProbe(*pVoice).SamplesPlayed() > 0,
                                QStringLiteral("the voice's samples reach the device"));
                m.Reading->QuizReadQuestion->trigger();
                c.Driver.Expect(!m.Reading->Reader->IsReading() && !Speech().IsSpeaking(),
                                QStringLiteral("L again stops"));
            },
            [&](TFormMain& m)
            {
                m.Reading->QuizReadPage->trigger();
                c.Driver.Expect(m.Reading->Reader->Card() == m.m_pPagedRecords[0] && Speech().IsSpeaking(),
                                QStringLiteral("the page is read from its first card"));
                // Lets the reading get under way, so that the exit in the next step meets a voice
                // at work.
                QTest::qWait(200);
            },
            // Ends while the voice is still reading.
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    if (Name == "idle-close")
        return {[&](TFormMain& m) { c.CloseFromTitleBar(m); }};
    // The script opens no bank itself: a quiz of 12 in the first step shows that the program
    // opened the one it was started with.
    if (Name == "open-arg")
        return {
            [&](TFormMain& m) { c.ExpectQuizOf(m, 12); },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    if (Name == "full")
        return {
            [&](TFormMain& m)
            {
                c.Files.Names.push_back(c.PathOf("bank.db"));
                m.SpeedButtonOpenDB->click();
                c.ExpectQuizOf(m, 12);
                c.Tick(m, 0, 1);
                c.Tick(m, 1, 2);
            },
            [&](TFormMain& m)
            {
                // An angle delta of -120 is one notch of an ordinary wheel, turned towards the
                // user. The event goes to the viewport of the question's text, so the check also
                // covers that the text passes the wheel on to the quiz and does not keep it.
                QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(m.m_pPagedRecords[0]->MemoQuestion->viewport(), &wheel);
                c.Driver.Expect(m.m_nFirstIndex == 1, QStringLiteral("the wheel moves one question on"));
                QTest::keyClick(&m, Qt::Key_PageDown);
                // Indexes count from 0: 1 after the wheel and 2 more make 3, the quiz's fourth
                // item. The scroll bar must follow the same index.
                c.Driver.Expect(m.m_nFirstIndex == 3 && m.ScrollBar->value() == 3,
                                QStringLiteral("Page Down moves two questions on"));
            },
            [&](TFormMain& m)
            {
                // Instant correction on, through the settings dialog and its OK button.
                c.ChangeSettings(m, [] { DlgSetup->CheckBoxCorrectInstantly->setChecked(true); });
                c.Tick(m, 0, 2); // item 4, wrong: listed at once
                c.Driver.Expect(m.m_ErrorList.size() == 1, QStringLiteral("a wrong click is listed at once"));
            },
            [&](TFormMain& m)
            {
                m.SpeedButtonResults->click();
                c.Driver.Expect(m.m_bResultsShown && m.LabelInfo->text().startsWith(QStringLiteral("Risultato: ")),
                                QStringLiteral("the results are shown"));
                // Three of the 12 items were answered, at positions 0, 1 and 3. The other nine
                // count as errors for being blank, and two of the three answers are wrong: 9 + 2 =
                // 11.
                c.Driver.Expect(m.m_ErrorList.size() == 11, QStringLiteral("eleven questions are wrong"));
                c.SaveErrorList(m);
            },
            [&](TFormMain& m)
            {
                m.NewQuiz->trigger();
                c.ExpectQuizOf(m, 12);
                c.Driver.Expect(!m.m_bResultsShown && m.m_ErrorList.empty(), QStringLiteral("a fresh quiz"));
                c.Tick(m, 2, 1);
                // Turns away any dialog, so About returns at once and does not wait for a user. It
                // captures nothing and may stay installed after this step; RunScriptedSession
                // clears it at the end.
                SetModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
                m.SpeedButtonAbout->click();
            },
            [&](TFormMain& m)
            {
                // The first attempt to leave is refused. The program has to go on and ask again in
                // the last step, which brings its own Yes.
                c.Boxes.Answers = {TMsgResult::No};
                m.SpeedButtonExit->click();
                c.Driver.Expect(c.Boxes.Boxes.size() == 1 && m.isVisible(), QStringLiteral("No keeps the program"));
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // Two runs and a third: the settings chosen in the first are there in the second, with the bank
    // last opened; today's exam ticked in the second starts the third.
    if (Name == "keep-settings-1")
        return {
            [&](TFormMain& m)
            {
                // These are the initial values, so this run needs a folder whose config has not
                // been written by an earlier session.
                c.ExpectSettings(QStringLiteral(
                    "topic 0, count 20, threshold 15, autoscroll 0, exam 0 (20 min), rate 1, remember 1"));
                c.ChangeSettings(m,
                                 []
                                 {
                                     DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // all, in order
                                     DlgSetup->EditQuizCount->setText(QStringLiteral("11"));
                                     DlgSetup->EditQuizThreshold->setText(QStringLiteral("20"));
                                     DlgSetup->CheckBoxAutoScroll->setChecked(true);
                                     DlgSetup->EditExamMinutes->setText(QStringLiteral("40"));
                                     DlgSetup->ComboBoxSpeechRate->setCurrentIndex(2);
                                     // The second run expects this box unticked along with the
                                     // other values, so the settings are kept between runs whether
                                     // it is ticked or not.
                                     DlgSetup->CheckBoxRemember->setChecked(false);
                                 });
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    if (Name == "keep-settings-2")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 11);
                // Topic index 1 asks the questions in order and the count is 11, so question 12 of
                // the bank is the one left out. A drawn quiz would not give this exact list.
                c.Driver.Expect(QuizItemIds(m) == std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                QStringLiteral("the kept settings compose the first quiz"));
                c.ExpectSettings(QStringLiteral(
                    "topic 1, count 11, threshold 20, autoscroll 1, exam 0 (40 min), rate 2, remember 0"));
                c.Driver.Expect(DlgSetup->CheckBoxTodaysExam->text().contains(QStringLiteral("40 minuti")),
                                QStringLiteral("the exam's line says 40 minutes"));
                // Annulla keeps nothing; Ok keeps today's exam for the next start.
                SetModalHook(
                    [&](QDialog& Dialog)
                    {
                        // The 50 must leave no trace. ChangeSettings presses OK just below, and
                        // would keep it if Cancel had left it in the field; the third run expects
                        // 20.
                        DlgSetup->EditQuizThreshold->setText(QStringLiteral("50"));
                        DlgSetup->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click();
                        return Dialog.result();
                    });
                m.SpeedButtonSetup->click();
                SetModalHook({});
                c.ChangeSettings(m, [] { DlgSetup->CheckBoxTodaysExam->setChecked(true); });
            },
            [&](TFormMain& m) { c.CloseFromTitleBar(m); },
        };
    if (Name == "keep-settings-3")
        return {
            [&](TFormMain& m)
            {
                // The count is still 11, but the exam does not use it: it wants 30 statements and
                // takes the whole bank of 12.
                c.ExpectQuizOf(m, 12);
                // The topic is back at 0, although the second run started with 1 and only ticked
                // today's exam. The values typed in the first run are unchanged.
                c.ExpectSettings(QStringLiteral(
                    "topic 0, count 11, threshold 20, autoscroll 1, exam 1 (40 min), rate 2, remember 0"));
                c.Driver.Expect(m.LabelInfo->text() == QStringLiteral("00 : 40 : 00"),
                                QStringLiteral("today's exam of 40 minutes starts, not: ") + m.LabelInfo->text());
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // Each profile its own settings: Anna's chosen in a first run; Bruno, new in a second, starts
    // from the defaults, chooses his own, and hands the seat to Anna, whose settings come back;
    // a third run starts with Anna, the one used last, and goes on to Bruno and to the first
    // profile, which never chose any.
    if (Name == "profile-settings-1" || Name == "profile-settings-2" || Name == "profile-settings-3")
    {
        // The expected strings are static, so the step can use them without a capture after Script
        // has returned.
        static const QString DEFAULTS =
            QStringLiteral("topic 0, count 20, threshold 15, autoscroll 0, exam 0 (20 min), rate 1, remember 1");
        static const QString ANNA =
            QStringLiteral("topic 1, count 11, threshold 15, autoscroll 1, exam 0 (20 min), rate 1, remember 1");
        static const QString BRUNO =
            QStringLiteral("topic 0, count 10, threshold 30, autoscroll 0, exam 0 (20 min), rate 1, remember 1");
        // Switches profile through the profiles dialog's own method, without showing the dialog.
        // The Yes is queued beforehand, because the switch may ask about the quiz on screen.
        const auto use = [&c](TFormMain& m, const QString& Profile)
        {
            auto* pProfiles = dynamic_cast<TDlgProfiles*>(m.findChild<QDialog*>(QStringLiteral("DlgProfiles")));
            c.Driver.Expect(pProfiles != nullptr, QStringLiteral("the profiles window"));
            // The quiz on screen is scored for the one who answered it first.
            c.Boxes.Answers = {TMsgResult::Yes};
            if (pProfiles)
                pProfiles->UseProfile(Profile);
        };
        // Name and use are copied into the step: use is a local of Script and would be gone when
        // the step runs. Only c is reached by reference.
        return {[&, Name, use](TFormMain& m)
                {
                    if (Name == "profile-settings-1")
                    {
                        c.ExpectSettings(DEFAULTS);
                        c.ChangeSettings(m,
                                         []
                                         {
                                             DlgSetup->ComboBoxTopicId->setCurrentIndex(1);
                                             DlgSetup->EditQuizCount->setText(QStringLiteral("11"));
                                             DlgSetup->CheckBoxAutoScroll->setChecked(true);
                                         });
                        return;
                    }
                    if (Name == "profile-settings-2")
                    {
                        // The first run changed three settings for Anna. Finding the defaults here
                        // shows that the new profile does not inherit them.
                        c.ExpectSettings(DEFAULTS);
                        c.ChangeSettings(m,
                                         []
                                         {
                                             DlgSetup->EditQuizCount->setText(QStringLiteral("10"));
                                             DlgSetup->EditQuizThreshold->setText(QStringLiteral("30"));
                                         });
                        c.ExpectSettings(BRUNO);
                        use(m, QStringLiteral("Anna"));
                        c.ExpectSettings(ANNA);
                        return;
                    }
                    // The third run changes no settings. It only switches, so the three strings
                    // can come only from what the earlier runs kept for each profile.
                    c.ExpectSettings(ANNA);
                    c.ExpectQuizOf(m, 11);
                    // The quiz after this switch is measured directly and not with ExpectQuizOf,
                    // which would also fail on the question that the switch may have asked.
                    use(m, QStringLiteral("Bruno"));
                    // The new profile's quiz follows its settings.
                    c.Driver.Expect(m.m_pSelRecords.size() == 10, QStringLiteral("Bruno's quiz of 10"));
                    c.ExpectSettings(BRUNO);
                    use(m, QStringLiteral("Principale"));
                    c.ExpectSettings(DEFAULTS);
                },
                [&](TFormMain& m) { c.ExitWithYes(m); }};
    }
    // The bank kept from the last run is gone: the program starts without one, and says nothing.
    if (Name == "bank-gone")
        return {
            [&](TFormMain& m)
            {
                c.Driver.Expect(!DataBanker->HasRecords() && m.LabelHint->isVisible(),
                                QStringLiteral("no bank is open"));
                c.Driver.Expect(c.Boxes.Boxes.empty(), QStringLiteral("no message"));
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // A profile named on the command line, then the same one again as the one used last.
    if (Name == "profile-named" || Name == "profile-last")
        return {
            [&](TFormMain& m)
            {
                c.Driver.Expect(
                    c.Boxes.Boxes.empty(),
                    QStringLiteral("no message, not: ") +
                        QStringList(c.Boxes.Texts().begin(), c.Boxes.Texts().end()).join(QStringLiteral(" | ")));
                // Both sessions want the same title. profile-last therefore passes only when an
                // earlier run in the same folder has left that profile as the last one used.
                c.Driver.Expect(m.windowTitle() ==
                                    QStringLiteral("Brivola - Quiz per l'esame di teoria - Giulia B\u00E8"),
                                QStringLiteral("the title names the profile, not: ") + m.windowTitle());
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // A switch of profile while a quiz is under way: the quiz is scored and kept for the profile
    // that answered it, when the candidate agrees, and the new profile gets a quiz of its own.
    if (Name == "profile-switch")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 12);
                c.Tick(m, 0, 1);
                c.Tick(m, 1, 2);
                auto* pProfiles = dynamic_cast<TDlgProfiles*>(m.findChild<QDialog*>(QStringLiteral("DlgProfiles")));
                c.Driver.Expect(pProfiles != nullptr, QStringLiteral("the profiles' dialog"));
                if (!pProfiles)
                    return;
                // Creating a profile does not switch to it: after the refused switch below, the
                // current one is still Bruna.
                pProfiles->CreateProfile(QStringLiteral("Carla"));
                c.Boxes.Answers = {TMsgResult::No};
                pProfiles->UseProfile(QStringLiteral("Carla"));
                c.Driver.Expect(pProfiles->Current() == QStringLiteral("Bruna") && !m.m_bResultsShown,
                                QStringLiteral("No keeps the profile and the quiz, not: ") + pProfiles->Current());
                c.Boxes.Answers = {TMsgResult::Yes};
                pProfiles->UseProfile(QStringLiteral("Carla"));
                // One question for each attempt makes two. The size is tested before Boxes[1] is
                // read. The second question must name Bruna, whose answers are at stake, and not
                // the profile being chosen.
                c.Driver.Expect(c.Boxes.Boxes.size() == 2 &&
                                    c.Boxes.Boxes[1].Text.contains(QStringLiteral("\"Bruna\"")),
                                QStringLiteral("the candidate is asked each time"));
                c.Driver.Expect(pProfiles->Current() == QStringLiteral("Carla") &&
                                    m.windowTitle().endsWith(QStringLiteral(" - Carla")),
                                QStringLiteral("the window names the new profile, not: ") + m.windowTitle());
                c.Driver.Expect(!m.m_bResultsShown && m.Printer->Candidate == QStringLiteral("Carla"),
                                QStringLiteral("a quiz of the new profile's own is on screen"));
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // --reset: the initial settings, whatever was kept.
    if (Name == "reset")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 12);
                c.ExpectSettings(QStringLiteral(
                    "topic 0, count 20, threshold 15, autoscroll 0, exam 0 (20 min), rate 1, remember 1"));
                // A running timer alone proves nothing, since an ordinary quiz also has a clock,
                // which counts up. An exam needs a time limit as well, so zero seconds is enough.
                c.Driver.Expect(!m.Timer->isActive() || m.m_Run.ExamSeconds() == 0, QStringLiteral("no exam"));
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // A practice quiz open for over a minute, then a one-minute exam read aloud by a voice without
    // its data: the exam starts with its whole minute, and the missing voice is said without a box.
    if (Name == "exam-no-voice")
        return {
            [&](TFormMain& m)
            {
                // mkdtemp writes the folder's final name over the six X characters, so it needs a
                // string it can change and not a literal.
                std::string folder = (c.Dir / "voce-XXXXXX").string();
                c.Driver.Expect(mkdtemp(folder.data()) != nullptr, QStringLiteral("an empty voice folder"));
                c.Voice = std::make_unique<TEspeakSpeech>(folder);
                // The program gets a plain pointer, while c.Voice keeps the engine. It therefore
                // outlives this step, and RunScriptedSession takes it out of use before the
                // context is destroyed.
                SetSpeechEngine(c.Voice.get());
                c.ExpectQuizOf(m, 12);
                // 75 seconds is more than the whole of the one-minute exam to come. If the
                // practice quiz's time were carried over, the exam would be finished as soon as it
                // began.
                PassTimeForTest(75 * 1000);
                m.TimerTimer();
                c.ChangeSettings(m,
                                 []
                                 {
                                     DlgSetup->CheckBoxTodaysExam->setChecked(true);
                                     DlgSetup->EditExamMinutes->setText(QStringLiteral("1"));
                                     // Makes the program read the new quiz by itself, which is
                                     // what brings the missing voice data to light without a
                                     // command.
                                     DlgSetup->CheckBoxReadOnArrival->setChecked(true);
                                 });
                m.SpeedButtonNewQuiz->click();
            },
            [&](TFormMain& m)
            {
                // Behind no box, the clock has ticked as it would: the exam runs its own minute.
                m.TimerTimer();
                // Also makes sure that the voice problem has not raised a message box, which would
                // hold up the exam's clock.
                c.ExpectQuizOf(m, 12);
                c.Driver.Expect(!m.m_bResultsShown && m.LabelInfo->text() == QStringLiteral("00 : 01 : 00"),
                                QStringLiteral("the exam runs from its whole minute, not: ") + m.LabelInfo->text());
                auto* pNotice = m.findChild<QLabel*>(QStringLiteral("StatusNotice"));
                c.Driver.Expect(pNotice != nullptr &&
                                    pNotice->text().contains(QStringLiteral("mancano i dati della voce italiana")),
                                QStringLiteral("the missing voice is said in the status bar"));
                PassTimeForTest(30 * 1000);
                m.TimerTimer();
                c.Driver.Expect(m.LabelInfo->text() == QStringLiteral("00 : 00 : 30"),
                                QStringLiteral("half a minute left, not: ") + m.LabelInfo->text());
                c.Driver.Expect(m.m_pPagedRecords[0]->CheckBox1->isEnabled(), QStringLiteral("the cards answer"));
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // Today's exam is kept in the settings for the next start.
    if (Name == "exam-keep")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 20);
                // No new quiz is started, so the exam exists only in the settings. That is the
                // state exam-gate and exam-shots have to start from.
                c.ChangeSettings(m, [] { DlgSetup->CheckBoxTodaysExam->setChecked(true); });
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // Started with today's exam set: the cards wait behind "Inizia l'esame" and the clock stands
    // still until the candidate presses Ctrl+N.
    if (Name == "exam-gate")
        return {
            [&](TFormMain& m)
            {
                auto* pStart = m.findChild<QPushButton*>(QStringLiteral("ButtonStartExam"));
                c.Driver.Expect(pStart && pStart->isVisible() && pStart->text() == QStringLiteral("Inizia l'esame"),
                                QStringLiteral("the exam waits behind Inizia l'esame"));
                c.Driver.Expect(!m.Timer->isActive(), QStringLiteral("the clock waits for the candidate"));
                c.Driver.Expect(m.m_pSelRecords.size() == 30 && !m.m_pPagedRecords[0]->isVisible(),
                                QStringLiteral("the exam is drawn, its cards hidden"));
                PassTimeForTest(10 * 60 * 1000); // the candidate reads the rules and sits down
                m.TimerTimer();
                // Ten minutes have passed on the clock, yet the full time is shown: the countdown
                // must start from the candidate's command and not from the program's start.
                c.Driver.Expect(m.LabelInfo->text() == QStringLiteral("00 : 20 : 00"),
                                QStringLiteral("no time has gone, not: ") + m.LabelInfo->text());
            },
            [&](TFormMain& m)
            {
                // A window has to be active for focusWidget() to name one of its widgets. The keys
                // go there, so the shortcut is found the way it is for a person typing.
                QApplication::setActiveWindow(&m);
                QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_N));
                c.Driver.Expect(m.Timer->isActive() && m.m_pPagedRecords[0]->isVisible(),
                                QStringLiteral("Ctrl+N starts the exam"));
                // 1200 - 61 = 1139 seconds, which is 18 minutes and 59 seconds. The ten minutes
                // spent at the gate are not taken off.
                PassTimeForTest(61 * 1000);
                m.TimerTimer();
                c.Driver.Expect(m.LabelInfo->text() == QStringLiteral("00 : 18 : 59"),
                                QStringLiteral("the whole time from the start, not: ") + m.LabelInfo->text());
                c.Driver.Expect(c.Boxes.Boxes.empty(), QStringLiteral("nothing asked"));
            },
            // Leaving asks first: Yes.
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // Twelve answers of today's exam, a minute and a half, and the program is killed.
    if (Name == "exam-crash")
        return {
            [&](TFormMain& m)
            {
                c.ExpectQuizOf(m, 20);
                c.ChangeSettings(m, [] { DlgSetup->CheckBoxTodaysExam->setChecked(true); });
                m.SpeedButtonNewQuiz->click();
                c.ExpectQuizOf(m, 30);
                // The answers go to a file because this process is about to be killed; exam-resume
                // builds the same text from its own quiz and compares.
                QFile kept(c.PathOf("risposte.txt"));
                c.Driver.Expect(kept.open(QIODevice::WriteOnly), QStringLiteral("the answers can be noted"));
                QApplication::setActiveWindow(&m);
                for (int i = 0; i < 12; ++i)
                {
                    // A click in the strip brings up the statement and gives its card the focus.
                    // The card is asked for again on each turn, since it need not be the same one.
                    m.ExamStrip->Box(i)->click();
                    TFormDBRecord* pCard = m.FocusedCard();
                    // Statements 0, 3, 6 and 9 get key 2, false, and the other eight get key 1,
                    // true. Statement 5 is also marked as a guess, the mark that exam-resume looks
                    // for in the strip.
                    QTest::keyClick(pCard, i % 3 == 0 ? Qt::Key_2 : Qt::Key_1);
                    if (i == 5)
                        QTest::keyClick(pCard, Qt::Key_G);
                }
                // One line per item: its id, a space, then answered, true, false and guessed as
                // digits. An item with id 7 answered true and marked as a guess gives "7 1101".
                // exam-resume must write the same format, and the lines follow the quiz's order,
                // so a changed order fails too.
                for (const TXDBRecord* pItem : m.m_pSelRecords)
                    kept.write(QByteArray::number(pItem->pDBRecord->nId) + ' ' + QByteArray::number(pItem->bAnswered) +
                               QByteArray::number(pItem->bAnswers[0]) + QByteArray::number(pItem->bAnswers[1]) +
                               QByteArray::number(pItem->bGuessed) + '\n');
                // The data must have left the file's buffer before the kill, which would lose
                // whatever is still in this process.
                kept.close();
                PassTimeForTest(90 * 1000);
                m.TimerTimer();
            },
            [&](TFormMain&)
            {
                // As kill -9 would: no shutdown, nothing flushed.
                std::fflush(stderr);
                // This signal cannot be caught: no destructor runs and RunScriptedSession never
                // returns, so whoever started the process sees a death by signal and no exit
                // status.
                kill(getpid(), SIGKILL);
            },
        };
    // The next start offers the exam cut off, and it goes on with the time it had left.
    if (Name == "exam-resume")
        return {
            [&](TFormMain& m)
            {
                // The question comes while the program starts, before this step. Its Yes was
                // queued by RunScriptedSession for this session alone.
                c.Driver.Expect(c.Boxes.Texts() == std::vector<QString>{QStringLiteral(
                                                       "\u00C8 rimasto un esame a met\u00E0: riprenderlo?")},
                                QStringLiteral("the exam cut off is offered"));
                c.Boxes.Boxes.clear();
                QFile kept(c.PathOf("risposte.txt"));
                c.Driver.Expect(kept.open(QIODevice::ReadOnly), QStringLiteral("the answers were noted"));
                QByteArray now;
                for (const TXDBRecord* pItem : m.m_pSelRecords)
                    now += QByteArray::number(pItem->pDBRecord->nId) + ' ' + QByteArray::number(pItem->bAnswered) +
                           QByteArray::number(pItem->bAnswers[0]) + QByteArray::number(pItem->bAnswers[1]) +
                           QByteArray::number(pItem->bGuessed) + '\n';
                c.Driver.Expect(now == kept.readAll(), QStringLiteral("the same statements with the same answers"));
                c.Driver.Expect(m.m_Run.IsTodaysExam() && m.Timer->isActive() && !m.m_bResultsShown,
                                QStringLiteral("the exam goes on"));
                const QString left = m.LabelInfo->text();
                // 90 of the 1200 seconds were used before the kill, which leaves 1110, or 18 : 30.
                // One second less is accepted too, as the resumed clock is already running when it
                // is read.
                c.Driver.Expect(left == QStringLiteral("00 : 18 : 30") || left == QStringLiteral("00 : 18 : 29"),
                                QStringLiteral("the time left when it stopped, not: ") + left);
                c.Driver.Expect(m.ExamStrip->isVisible() && m.ExamStrip->Box(5)->text().contains(QLatin1Char('?')),
                                QStringLiteral("the strip shows the answers and the guess"));
            },
            [&](TFormMain& m)
            {
                // One second more than the 1110 left, but fewer than 1200: an exam resumed with
                // its full time would still be running here.
                PassTimeForTest(1111 * 1000);
                m.TimerTimer();
                c.Driver.Expect(m.m_bResultsShown && m.LabelInfo->text().startsWith(QStringLiteral("Tempo scaduto.")),
                                QStringLiteral("the exam runs out at the end of its own time, not: ") +
                                    m.LabelInfo->text());
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    // Not a test: the screenshots of today's exam, the settings and a past exam, grabbed from the
    // real windows into the session's folder (NAME.png, NAME-2x.png under QT_SCALE_FACTOR=2). Run
    // after exam-keep in the same folder, so that the exam waits at the start.
    if (Name == "exam-shots")
        return {
            [&](TFormMain& m)
            {
                c.Shoot(m, "exam-start");
                m.findChild<QPushButton*>(QStringLiteral("ButtonStartExam"))->click();
                // A blank, a right guess, a wrong answer, the rest right.
                for (int i = 1; i < 30; ++i)
                {
                    TXDBRecord* p = m.m_pSelRecords[i];
                    // True when "true" is the right answer to the statement. The loop starts at 1,
                    // so item 0 stays blank, and it writes to the records directly, without the
                    // cards.
                    const bool bTrue = p->pDBRecord->bCorrect[0] != 0;
                    p->bAnswered = true;
                    // The comparison flips the right answer for items 2 and 17 only. A true
                    // statement at index 2 is answered false, and one at index 3 true. In all, 27
                    // are right, two of them guesses, 2 are wrong and 1 is blank.
                    p->bAnswers[0] = bTrue != (i == 2 || i == 17);
                    p->bAnswers[1] = !p->bAnswers[0];
                    p->bGuessed = i == 1 || i == 9;
                }
                m.ExamStrip->Box(0)->click();
                PassTimeForTest(14 * 60 * 1000 + 23 * 1000);
                m.TimerTimer();
                // At 14 minutes and 23 seconds the exam still has time left and a blank statement.
                // The Yes is ready in case the command asks before it scores.
                c.Boxes.Answers = {TMsgResult::Yes};
                m.QuizShowResults->trigger();
            },
            [&](TFormMain& m) { c.Shoot(m, "exam-scored"); },
            [&](TFormMain& m)
            {
                // The picture has to be taken inside the hook, since that is the only time the
                // dialog is at hand. Events are handled after the tick so that its effect on the
                // look is drawn first.
                SetModalHook(
                    [&](QDialog& Dialog)
                    {
                        if (&Dialog == DlgSetup)
                        {
                            DlgSetup->CheckBoxDsa->setChecked(true);
                            QCoreApplication::processEvents();
                            c.Shoot(Dialog, "settings-dsa");
                        }
                        return QDialog::Rejected;
                    });
                m.SpeedButtonSetup->click();
                SetModalHook({});
            },
            [&](TFormMain& m)
            {
                m.findChild<QAction*>(QStringLiteral("QuizProgress"))->trigger();
                TFormProgress* pForm = m.FormProgress;
                // The first exam is made the current row before the picture, and before the review
                // button is pressed.
                pForm->GridExams->setCurrentCell(0, 0);
                QCoreApplication::processEvents();
                c.Shoot(*pForm, "progress-exams");
                SetModalHook(
                    [&](QDialog& Dialog)
                    {
                        QCoreApplication::processEvents();
                        c.Shoot(Dialog, "exam-review");
                        return QDialog::Rejected;
                    });
                pForm->findChild<QPushButton*>(QStringLiteral("ButtonReviewExam"))->click();
                SetModalHook({});
                pForm->hide();
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    if (Name == "todays-exam")
        return {
            [&](TFormMain& m)
            {
                // The bank opens with an ordinary quiz; today's exam is chosen in the settings.
                c.ExpectQuizOf(m, 20);
                c.ChangeSettings(m, [] { DlgSetup->CheckBoxTodaysExam->setChecked(true); });
                m.SpeedButtonNewQuiz->click();
                c.ExpectQuizOf(m, 30);
                c.Driver.Expect(m.Timer->isActive() && m.LabelInfo->text() == QStringLiteral("00 : 20 : 00"),
                                QStringLiteral("the countdown starts from twenty minutes, not: ") +
                                    m.LabelInfo->text());
            },
            [&](TFormMain& m)
            {
                c.Tick(m, 1, 2);
                TFormDBRecord* pCard = m.m_pPagedRecords[0];
                pCard->setFocus();
                QTest::keyClick(pCard, Qt::Key_1);
                QTest::keyClick(pCard, Qt::Key_2); // Falso instead
                // Key 2 after key 1 has to clear the first box as well as tick the second; the
                // item still counts as answered.
                c.Driver.Expect(!pCard->CheckBox1->isChecked() && pCard->CheckBox2->isChecked() &&
                                    pCard->Record()->bAnswered,
                                QStringLiteral("a statement is either true or false"));
                PassTimeForTest(90 * 1000);
                m.TimerTimer();
                c.Driver.Expect(m.LabelInfo->text() == QStringLiteral("00 : 18 : 30"),
                                QStringLiteral("a minute and a half gone leaves 00 : 18 : 30, not ") +
                                    m.LabelInfo->text());
            },
            [&](TFormMain& m)
            {
                // The rest of the twenty minutes pass at once, through the clock.
                PassTimeForTest(1110 * 1000);
                // With the 90 seconds of the step before, 1110 make 1200: the exam ends when its
                // time reaches zero, not a second later.
                m.TimerTimer();
                c.Driver.Expect(m.m_bResultsShown && !m.Timer->isActive() &&
                                    m.LabelInfo->text().startsWith(QStringLiteral("Tempo scaduto. Risultato: ")),
                                QStringLiteral("time is up and the exam is scored, not: ") + m.LabelInfo->text());
                // A lower bound and not an exact number, because whether the two answers given are
                // right depends on the statements drawn.
                c.Driver.Expect(m.m_ErrorList.size() >= 27, QStringLiteral("every unanswered statement is an error"));
                c.Driver.Expect(!m.m_pPagedRecords[0]->CheckBox1->isEnabled(),
                                QStringLiteral("the answers are locked"));
                c.SaveErrorList(m);
            },
            [&](TFormMain& m)
            {
                // A copy is taken before the drill starts, so that the comparison does not depend
                // on what the new quiz does to the form's own list.
                const std::vector<int> errors = m.m_ErrorList.Ids();
                // Ctrl+E from the card that has the focus, as a person presses it.
                QApplication::setActiveWindow(&m);
                m.m_pPagedRecords[0]->setFocus();
                c.Driver.Expect(QApplication::focusWidget() == m.m_pPagedRecords[0],
                                QStringLiteral("the first card has the focus"));
                QTest::keySequence(m.m_pPagedRecords[0], QKeySequence(Qt::CTRL | Qt::Key_E));
                c.ExpectQuizOf(m, errors.size());
                c.Driver.Expect(QuizItemIds(m) == errors, QStringLiteral("the drill asks the errors in their order"));
                // The drill is an ordinary quiz: its clock counts up and never runs out.
                PassTimeForTest(1500 * 1000);
                // 1500 seconds are 25 minutes, five more than the exam allows. The drill must show
                // them as time gone since it began, and not be scored.
                m.TimerTimer();
                c.Driver.Expect(!m.m_bResultsShown && m.LabelInfo->text() == QStringLiteral("00 : 25 : 00"),
                                QStringLiteral("the drill's clock counts up, not: ") + m.LabelInfo->text());
            },
            [&](TFormMain& m) { c.ExitWithYes(m); },
        };
    return {};
}

} // namespace

// Writes a bank of twelve questions with ids 1 to 12. The topic is 1 + i % 3, so questions 1, 2
// and 3 go to topics 2, 3 and 1, with four questions in each. Twelve is below both the default
// count of 20 and the exam's 30, which is why many scripts expect a quiz of exactly 12.
void WriteSessionBank(const std::filesystem::path& Path)
{
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze", u"Velocit\u00E0"};
    for (int i = 1; i <= 12; ++i)
        db.Questions.push_back(MakeQuestion(i, 1 + i % 3));
    db.Write(Path);
}

// Runs the program once, inside this process, with the named script driving it. Returns 2 for an
// unknown name, without starting the program, 3 when a check failed, and otherwise the program's
// own exit status.
int RunScriptedSession(const std::string& Name, const std::filesystem::path& Dir, std::vector<std::string> BrivoArgs)
{
    // Declared before the script that refers to it, so it is destroyed after it.
    TScriptContext c;
    c.Dir = Dir;
    // Has to come before the program starts, because the settings are read on the way to the first
    // step. Runs in the same folder share them.
    KeepSettingsIn(Dir / "config");
    const TScript script = Script(Name, c);
    // A question asked while the program starts, before the first step.
    if (Name == "exam-resume")
        c.Boxes.Answers = {TMsgResult::Yes};
    if (script.empty())
    {
        std::fprintf(stderr, "no session named %s\n", Name.c_str());
        return 2;
    }
    std::vector<std::string> strings{"brivo"};
    // Never the user's own history: the session's folder holds one, unless the session names its
    // own. The profiles' sessions use the user's own data folder, which is the session's.
    setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
    // rfind with position 0 tests whether the text begins with the prefix. A history file in the
    // session's folder is added only if the session is not one of the profile sessions and the
    // caller gave no --studio, --no-studio or --profilo; "--studio=x" counts as given too.
    if (Name.rfind("profile-", 0) != 0 && std::find_if(BrivoArgs.begin(), BrivoArgs.end(),
                                                       [](const std::string& a) {
                                                           return a.rfind("--studio", 0) == 0 || a == "--no-studio" ||
                                                                  a.rfind("--profilo", 0) == 0;
                                                       }) == BrivoArgs.end())
        strings.insert(strings.end(), {"--studio", (Dir / "studio.sqlite").string()});
    strings.insert(strings.end(), BrivoArgs.begin(), BrivoArgs.end());
    // The pointers lead into the strings' own buffers, so strings must not grow or change from
    // here until BrivolaMain returns.
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    // Counts the arguments without the closing null pointer that argv has to end with.
    int argc = static_cast<int>(strings.size());

    const int nStatus = BrivolaMain(argc, argv.data(),
                                    [&](TFormMain& m)
                                    {
                                        // The driver calls back with the number of the step, from
                                        // 0. The answer says whether more are to come: with four
                                        // steps, 0 to 2 return true and 3 returns false. An empty
                                        // script was turned away above, so step 0 exists.
                                        c.Driver.Start(
                                            [&](int nStep)
                                            {
                                                script[static_cast<size_t>(nStep)](m);
                                                return static_cast<size_t>(nStep) + 1 < script.size();
                                            });
                                    });
    SetModalHook({});
    // The engine may be c.Voice, which is destroyed with the context on return, so it is taken out
    // of use first.
    SetSpeechEngine(nullptr);
    // A failed check outranks the program's own status, so a session that exits normally after a
    // failure still reports 3.
    return c.Driver.Failed() ? 3 : nStatus;
}
