// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;
class TTopicResults;
struct TTopicResult;

/// The results of the scored quiz topic by topic: a row per topic with its questions, right and wrong
/// answers, the share right and a bar in the result colours, then the whole quiz. It only shows what
/// the main window counted, and is emptied when that quiz is gone.
class TFormTopicResults : public QDialog
{
    Q_OBJECT

public:
    explicit TFormTopicResults(QWidget* pOwner);

    /// The columns of GridResults.
    enum TColumn
    {
        COLTOPIC,
        COLQUESTIONS,
        COLCORRECT,
        COLERRORS,
        COLPERCENT,
        COLBAR,
        COLUMNS
    };
    /// The item data of a bar cell: its share in percent (double) and its colour.
    static constexpr int PERCENTROLE = Qt::UserRole;
    static constexpr int BARCOLORROLE = Qt::UserRole + 1;

    /// Shows Results; TopicNames names the bank's topics 1..n in order, ResultLine is the quiz's result line.
    void SetResults(const TTopicResults& Results, const QStringList& TopicNames, const QString& ResultLine);
    /// Forgets the rows and hides the window.
    void ClearResults();
    /// The rows as text, columns separated by tabs: a heading, the topics, the whole quiz.
    QString ResultsText() const;

    // Event handlers.
    void ButtonCopyClick();
    void ButtonOkClick();

    // Components.
    QLabel* LabelSummary = nullptr;
    QTableWidget* GridResults = nullptr;
    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonOk = nullptr;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    /// Sizes the window to show every row.
    void FitRows();
    /// Makes the first row's topic the current cell, where there is a row.
    void SelectFirstCell();
    void AddRow(const TTopicResult& Result, const QString& Name, const QString& Outcome, bool bTotal);
};
