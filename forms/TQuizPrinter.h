// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/TPrintData.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QWidget;
class TFormMain;
class TStudyHistory;
class TStudyRecorder;

/// File → Stampa… and File → Esporta in PDF… for the quiz on screen: before scoring, the quiz as
/// an exam sheet with its key on a page of its own; once scored, also the quiz with the
/// candidate's ticks and verdicts, or the errors with their right answers; and, while a study
/// history is kept, the candidate's progress report.
class TQuizPrinter : public QObject
{
public:
    /// What to put on paper.
    enum class TChoice
    {
        Sheet,  // the statements with empty boxes, then the key
        Scored, // the candidate's ticks, the right answers, each verdict
        Errors, // the wrongly answered statements with their right answers
        Report, // the progress the study history holds
        Blank   // the statements with empty boxes and no key: all that today's exam offers before it is handed in
    };

    /// Adds the two commands to Main's File menu, above its last group. pStudy: the history the
    /// progress report reads; null for none.
    TQuizPrinter(TFormMain& Main, TStudyRecorder* pStudy);

    /// The quiz on screen as Choice prints it.
    TPrintDocument Document(TChoice Choice) const;
    /// The choices that can be printed now, in the order the dialog offers them.
    std::vector<TChoice> Choices() const;
    /// What to print: the only choice there is, else what the candidate picks in a small dialog
    /// (shown through ShowModal); nothing when cancelled or when nothing can be printed.
    std::optional<TChoice> AskChoice() const;
    /// What AskChoice picks, made into pages; nothing when cancelled or when the error list to
    /// print is empty (said with error 130).
    std::optional<std::pair<TChoice, TPrintDocument>> ChosenDocument() const;
    /// Opens the print preview, from which the system's print dialog prints.
    void PrintPreview();
    /// The print preview of Document on A4, named DocName, over Owner.
    static void Preview(const TPrintDocument& Document, const QString& DocName, QWidget& Owner);
    /// Asks for a file name and writes the PDF there, atomically.
    void ExportPdf();

    /// The name printed on the candidate's line; empty leaves the line to be filled in by hand.
    QString Candidate;
    /// The school's name printed on its line ("Autoscuola"); empty leaves the line to be filled in.
    QString School;
    /// The chance of passing today's exam that the progress report prints, computed from the
    /// history; unset, or nothing returned, prints it as not yet known.
    std::function<std::optional<double>(TStudyHistory&)> PassChance;

    QAction* FilePrint = nullptr;
    QAction* FileExportPdf = nullptr;

private:
    static QString TitleOf(TChoice Choice);
    /// The name the PDF export offers: the title, the candidate and the day.
    QString OfferedName(TChoice Choice) const;
    TPrintReport ReportOf(TStudyHistory& History) const;

    TFormMain& m_Main;
    TStudyRecorder* const m_pStudy;
};
