// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/TPrintData.h"
#include "study/TClassReport.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

/// File → Profili… → Classe…: every candidate of this computer on the open bank, a line each, the
/// columns sortable by a click on their heading, and the whole table printable on one page.
class TFormClass : public QDialog
{
public:
    /// BankName names the bank in the title and on paper.
    TFormClass(QWidget* pOwner, TClassReport Report, const QString& BankName);

    /// The table as a page, dated Date.
    static TPrintDocument Document(const TClassReport& Report, const QString& BankName, const QString& Date);
    /// The texts of a candidate's line, as the table and the page show them.
    static QStringList RowTexts(const TClassReport& Report, const TStudentRow& Row);

    /// Opens the print preview of Document.
    void ButtonPrintClick();

    // Components.
    QTableWidget* TableClass = nullptr;
    QLabel* LabelWeakest = nullptr;
    QPushButton* ButtonPrint = nullptr;
    QPushButton* ButtonClose = nullptr;

private:
    TClassReport m_Report;
    QString m_BankName;
};
