// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's reading aloud: the commands, and which cards they read.
#include "TFormMain.h"

#include "TDlgSetup.h"
#include "TFormDBRecord.h"
#include "TQuizReader.h"
#include "TStatusNotice.h"
#include "platform/core/Assert.h"
#include "platform/gui/ExceptionGuard.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

// Wires reading aloud into the main window: two Quiz menu commands and a speed button choose which
// cards go to the shared Reader. The question command and the button work as a switch, stopping a
// reading in progress or else starting one, while the page command hands over the cards on screen.
// ReadOnArrival reads the focused card if the setup asks for it, and minimising or hiding the
// window stops the reading. BuildReadingCommands has to run before the reading methods, which use
// Reader unchecked except in StopReading.
void TFormMain::BuildReadingCommands()
{
    Reader = new TQuizReader(this);
    StatusNotice = new TStatusNotice(StatusBar);
    StatusBar->addWidget(StatusNotice, 1);
    Reader->SetNotice(StatusNotice);
    Quiz->addSeparator();
    auto addItem =
        [this](const QString& Name, const QString& Caption, const QKeySequence& Key, void (TFormMain::*pHandler)())
    {
        QAction* pAction = Quiz->addAction(Caption);
        pAction->setObjectName(Name);
        pAction->setShortcut(Key);
        connect(pAction, &QAction::triggered, this,
                [this, pHandler] { RunGuarded([this, pHandler] { (this->*pHandler)(); }); });
        return pAction;
    };
    QuizReadQuestion = addItem(QStringLiteral("QuizReadQuestion"), QStringLiteral("&Leggi la domanda"),
                               QKeySequence(Qt::Key_L), &TFormMain::QuizReadQuestionClick);
    QuizReadPage = addItem(QStringLiteral("QuizReadPage"), QStringLiteral("Leggi tutta la &pagina"),
                           QKeySequence(Qt::SHIFT | Qt::Key_L), &TFormMain::QuizReadPageClick);
    SpeedButtonRead =
        MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonRead"), QStringLiteral("Legge la domanda ad alta voce"),
                        QStringLiteral(":/glyphs/read.png"), 344, 10);
    connect(SpeedButtonRead, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButtonReadClick(); }); });
}

void TFormMain::ReadQuestion()
{
    BRIVO_ASSERT(DlgSetup);
    if (Reader->IsReading())
    {
        StopReading();
        return;
    }
    TFormDBRecord* pCard = FocusedCard();
    // With no card focused the first one on screen stands in; the count is tested first, as
    // front() needs an element to return.
    if (pCard == nullptr && HasQuizItems() && CardsOnScreen() > 0)
        pCard = m_pPagedRecords.front();
    if (pCard != nullptr)
        Reader->Read({pCard}, m_bResultsShown, DlgSetup->GetSpeechRate());
}

void TFormMain::ReadPage()
{
    BRIVO_ASSERT(DlgSetup);
    if (!HasQuizItems())
        return;
    UpdateCardFocusPolicy();
    const int nOnScreen = CardsOnScreen();
    // Copies the first nOnScreen pointers: a count of 3 takes elements 0 to 2. The count must not
    // exceed the size of m_pPagedRecords.
    const std::vector<TFormDBRecord*> cards(m_pPagedRecords.begin(), m_pPagedRecords.begin() + nOnScreen);
    Reader->Read(cards, m_bResultsShown, DlgSetup->GetSpeechRate());
}

void TFormMain::StopReading()
{
    // Window events can call this before BuildReadingCommands has made the Reader.
    if (Reader != nullptr)
        Reader->Stop();
}

void TFormMain::ReadOnArrival()
{
    BRIVO_ASSERT(DlgSetup);
    TFormDBRecord* pCard = FocusedCard();
    // Only the last record read is remembered: focus returning to the same card stays silent,
    // while going from A to B and back reads A again.
    if (!DlgSetup->IsReadOnArrival() || pCard == nullptr || pCard->Record() == m_pReadOnArrival)
        return;
    m_pReadOnArrival = pCard->Record();
    Reader->Read({pCard}, m_bResultsShown, DlgSetup->GetSpeechRate());
}

void TFormMain::QuizReadQuestionClick()
{
    ReadQuestion();
}

void TFormMain::QuizReadPageClick()
{
    ReadPage();
}

void TFormMain::SpeedButtonReadClick()
{
    ReadQuestion();
}

void TFormMain::changeEvent(QEvent* pEvent)
{
    QMainWindow::changeEvent(pEvent);
    // Nobody listens to a minimised window.
    if (pEvent->type() == QEvent::WindowStateChange && isMinimized())
        StopReading();
}

void TFormMain::hideEvent(QHideEvent* pEvent)
{
    QMainWindow::hideEvent(pEvent);
    StopReading();
}
