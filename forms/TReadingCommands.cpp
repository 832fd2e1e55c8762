// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TReadingCommands.h"

#include "TDlgSetup.h"
#include "TFormDBRecord.h"
#include "TFormMain.h"
#include "TFormUtils.h"
#include "TQuizReader.h"
#include "platform/core/Assert.h"
#include "platform/gui/ExceptionGuard.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

// Puts the reading commands into the main window and chooses which cards each one hands to the
// single TQuizReader that speaks them. The menu actions and the button run through RunGuarded,
// while Main's signals drive the rest: changing cards stops the voice, arriving focus may start
// it, and freed items are forgotten. Whether results are shown and the speech rate are looked up
// at each command, so DlgSetup must exist by the time one runs, though not yet here.
TReadingCommands::TReadingCommands(TFormMain& Main) : QObject(&Main), m_Main(Main)
{
    setObjectName(QStringLiteral("ReadingCommands"));
    Reader = new TQuizReader(&Main);
    Reader->SetNotice(Main.StatusNotice);
    Main.Quiz->addSeparator();
    auto addItem = [this](const QString& Name, const QString& Caption, const QKeySequence& Key,
                          void (TReadingCommands::*pHandler)())
    {
        QAction* pAction = m_Main.Quiz->addAction(Caption);
        pAction->setObjectName(Name);
        pAction->setShortcut(Key);
        connect(pAction, &QAction::triggered, this,
                [this, pHandler] { RunGuarded([this, pHandler] { (this->*pHandler)(); }); });
        return pAction;
    };
    QuizReadQuestion = addItem(QStringLiteral("QuizReadQuestion"), QStringLiteral("&Leggi la domanda"),
                               QKeySequence(Qt::Key_L), &TReadingCommands::ReadQuestion);
    QuizReadPage = addItem(QStringLiteral("QuizReadPage"), QStringLiteral("Leggi tutta la &pagina"),
                           QKeySequence(Qt::SHIFT | Qt::Key_L), &TReadingCommands::ReadPage);
    SpeedButtonRead = TFormUtils::MakeSpeedButton(Main.PanelTop, QStringLiteral("SpeedButtonRead"),
                                                  QStringLiteral("Legge la domanda ad alta voce"),
                                                  QStringLiteral(":/glyphs/read.png"), 344, 10);
    connect(SpeedButtonRead, &QToolButton::clicked, this, [this] { RunGuarded([this] { ReadQuestion(); }); });
    // The window tells what happens to its cards; reading follows.
    connect(&Main, &TFormMain::CardsChanging, this, [this] { Stop(); });
    connect(&Main, &TFormMain::FocusArrived, this, [this] { ReadOnArrival(); });
    // A new item may be given a freed one's address and would then pass for already read.
    connect(&Main, &TFormMain::QuizItemsFreed, this, [this] { ForgetItems(); });
    connect(&Main, &TFormMain::CommandsEnabled, SpeedButtonRead, &QWidget::setEnabled);
}

void TReadingCommands::ReadQuestion()
{
    BRIVO_ASSERT(DlgSetup);
    // The command is a toggle: it ends a page or an arrival reading too, and a second press is
    // needed to start again.
    if (Reader->IsReading())
    {
        Stop();
        return;
    }
    TFormDBRecord* pCard = m_Main.FocusedCard();
    // front() is asked for only when cards are on screen.
    if (pCard == nullptr && m_Main.HasQuizItems() && m_Main.CardsOnScreen() > 0)
        pCard = m_Main.m_pPagedRecords.front();
    if (pCard != nullptr)
        Reader->Read({pCard}, m_Main.m_bResultsShown, DlgSetup->GetSpeechRate());
}

void TReadingCommands::ReadPage()
{
    BRIVO_ASSERT(DlgSetup);
    if (!m_Main.HasQuizItems())
        return;
    // Done before reading, because the reader moves the focus only to cards whose policy accepts
    // it.
    m_Main.UpdateCardFocusPolicy();
    const TVecPtrFormDBRecords& paged = m_Main.m_pPagedRecords;
    // Only the leading entries are taken: with four cards on screen, the first four are copied and
    // later ones left out.
    const std::vector<TFormDBRecord*> cards(paged.begin(), paged.begin() + m_Main.CardsOnScreen());
    Reader->Read(cards, m_Main.m_bResultsShown, DlgSetup->GetSpeechRate());
}

void TReadingCommands::Stop()
{
    Reader->Stop();
}

void TReadingCommands::ReadOnArrival()
{
    BRIVO_ASSERT(DlgSetup);
    TFormDBRecord* pCard = m_Main.FocusedCard();
    // Items are compared by address, not by content. After ForgetItems the remembered pointer is
    // null, so a card without an item also ends here.
    if (!DlgSetup->IsReadOnArrival() || pCard == nullptr || pCard->Record() == m_pReadOnArrival)
        return;
    m_pReadOnArrival = pCard->Record();
    Reader->Read({pCard}, m_Main.m_bResultsShown, DlgSetup->GetSpeechRate());
}
