// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/commdefs.h"

#include <QObject>

class QAction;
class QToolButton;
class TFormMain;
class TQuizReader;

/// The main window's reading aloud: Quiz → "Leggi la domanda" (L) and "Leggi tutta la pagina"
/// (Shift+L), the command bar's button, which cards each reads, and reading each question as the
/// keyboard arrives on it when the settings ask for that.
class TReadingCommands : public QObject
{
public:
    /// Adds the commands to Main's Quiz menu and command bar; the reader tells Main's status notice
    /// why it cannot read.
    explicit TReadingCommands(TFormMain& Main);

    /// Reads the focused card (the first on screen when none has the focus); while anything is
    /// being read, stops instead.
    void ReadQuestion();
    /// Reads the cards on screen one after another, from the first.
    void ReadPage();
    void Stop();
    /// With reading on arrival set, reads the focused card unless it is the one last read so.
    void ReadOnArrival();
    /// The quiz's items are gone: the next card the keyboard arrives on is read whatever it shows.
    void ForgetItems() { m_pReadOnArrival = nullptr; }

    QAction* QuizReadQuestion = nullptr;
    QAction* QuizReadPage = nullptr;
    QToolButton* SpeedButtonRead = nullptr;
    TQuizReader* Reader = nullptr;

private:
    TFormMain& m_Main;
    // The item last read because it came into focus: a move that keeps the focus on it reads nothing.
    const TXDBRecord* m_pReadOnArrival = nullptr;
};
