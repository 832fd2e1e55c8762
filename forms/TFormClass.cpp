// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormClass.h"

#include "TQuizPrinter.h"
#include "platform/gui/ExceptionGuard.h"

#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// These eight positions are the column order shared by screen and paper. SHARES, NUMERIC, the
// texts from RowTexts and the sort keys in the constructor are matched to them by index alone, so
// adding or moving a column means changing all of them together.
const QStringList HEADINGS = {QStringLiteral("Profilo"),
                              QStringLiteral("Risposte"),
                              QStringLiteral("Esami"),
                              QStringLiteral("Superati"),
                              QStringLiteral("Ultimo esame"),
                              QStringLiteral("Errori"),
                              QStringLiteral("Probabilit\u00E0 di superarlo"),
                              QStringLiteral("Argomenti pi\u00F9 deboli")};
// Fractions of the width for the printed table, one per heading; they add up to 1, so widening one
// column means narrowing another.
const std::vector<double> SHARES = {0.15, 0.09, 0.07, 0.09, 0.12, 0.07, 0.15, 0.26};
// Marks the columns that the dialog aligns to the right; the printed table receives the same
// flags.
const std::vector<bool> NUMERIC = {false, true, true, true, true, true, true, false};

// Rounds to the nearest whole number, so 0.876 gives "88"; the percent sign is left to the caller.
QString Percent(double f)
{
    return QString::number(std::lround(f * 100));
}

// Groups holds indexes into Report.Topics that are not range-checked, so both must come from the
// same report. An empty list gives an empty string, which is why the callers test for that first
// and show a text of their own.
QString Topics(const TClassReport& Report, const std::vector<int>& Groups)
{
    QStringList names;
    for (const int g : Groups)
        names.push_back(QString::fromStdString(Report.Topics[static_cast<std::size_t>(g)]));
    return names.join(QStringLiteral("; "));
}

// A cell that sorts by a number of its own rather than by its text.
class TSortedItem : public QTableWidgetItem
{
public:
    TSortedItem(const QString& Text, double fKey) : QTableWidgetItem(Text), m_fKey(fKey) {}
    // Compares keys when both cells carry one: 20 answers sort before 100, while as texts "100"
    // would come first. The same goes for dates, whose text begins with the day.
    bool operator<(const QTableWidgetItem& Other) const override
    {
        if (const auto* pOther = dynamic_cast<const TSortedItem*>(&Other))
            return m_fKey < pOther->m_fKey;
        return QTableWidgetItem::operator<(Other);
    }

private:
    double m_fKey;
};

std::u16string Utf16(const QString& Text)
{
    return Text.toStdU16String();
}

} // namespace

// Each of the three outcomes (unreadable history, unused profile, used profile) must return
// exactly eight texts, since callers place them by position. The explanation for the first two
// goes in the last column, in place of the weakest topics.
QStringList TFormClass::RowTexts(const TClassReport& Report, const TStudentRow& Row)
{
    const QString none = QStringLiteral("\u2013");
    QStringList texts = {QString::fromStdString(Row.Name)};
    // Tested before bUsed, so a row with a fault shows the fault whatever its other fields say.
    if (!Row.Fault.empty())
        return texts << none << none << none << none << none << none
                     << QStringLiteral("storia non leggibile: ") + QString::fromStdString(Row.Fault);
    if (!Row.bUsed)
        return texts << QStringLiteral("0") << none << none << none << none << none
                     << QStringLiteral("profilo mai usato");
    texts << QString::number(Row.nAnswers) << QString::number(Row.nExams) << QString::number(Row.nPassed);
    // LastExam is optional and fills two columns, so its absence must add two dashes to keep the
    // later texts in place. The date is the day in local time.
    if (Row.LastExam)
        texts << QDateTime::fromMSecsSinceEpoch(Row.LastExam->nWhenMs).toString(QStringLiteral("dd/MM/yyyy"))
              << QString::number(Row.LastExam->nErrors);
    else
        texts << none << none;
    // With 0.72, 0.61 and 0.83 this reads "72 % (61–83)". Without an estimate the cell says that
    // the answers are too few.
    texts << (Row.Pass ? QStringLiteral("%1 % (%2\u2013%3)")
                             .arg(Percent(Row.Pass->fPass), Percent(Row.Pass->fLow), Percent(Row.Pass->fHigh))
                       : QStringLiteral("troppo poche risposte"));
    texts << (Row.Weakest.empty() ? none : Topics(Report, Row.Weakest));
    return texts;
}

// The report is moved into m_Report, so the body must read the member: the parameter Report is no
// longer usable there.
TFormClass::TFormClass(QWidget* pOwner, TClassReport Report, const QString& BankName)
    : QDialog(pOwner), m_Report(std::move(Report)), m_BankName(BankName)
{
    setObjectName(QStringLiteral("FormClass"));
    setWindowTitle(QStringLiteral("Brivola :  Classe \u00B7 %1").arg(BankName));
    setAccessibleName(QStringLiteral("Classe"));
    auto* pLayout = new QVBoxLayout(this);
    TableClass = new QTableWidget(static_cast<int>(m_Report.Rows.size()), static_cast<int>(HEADINGS.size()), this);
    TableClass->setObjectName(QStringLiteral("TableClass"));
    TableClass->setAccessibleName(QStringLiteral("I candidati"));
    TableClass->setHorizontalHeaderLabels(HEADINGS);
    TableClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableClass->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableClass->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(m_Report.Rows.size()); ++r)
    {
        const TStudentRow& row = m_Report.Rows[static_cast<std::size_t>(r)];
        const QStringList texts = RowTexts(m_Report, row);
        // What each column sorts by: a profile never used or unreadable below every figure.
        const double fUnknown = -1;
        // Indexed by column. Dates sort by their milliseconds, and a candidate without exams gets
        // -1 errors, below one with 0. The zeros at both ends only hold their places, as those
        // columns sort by text.
        const double keys[] = {0,
                               row.bUsed ? static_cast<double>(row.nAnswers) : fUnknown,
                               row.bUsed ? static_cast<double>(row.nExams) : fUnknown,
                               row.bUsed ? static_cast<double>(row.nPassed) : fUnknown,
                               row.LastExam ? static_cast<double>(row.LastExam->nWhenMs) : fUnknown,
                               row.LastExam ? static_cast<double>(row.LastExam->nErrors) : fUnknown,
                               row.Pass ? row.Pass->fPass : fUnknown,
                               0};
        for (int c = 0; c < texts.size(); ++c)
        {
            // Name and weakest topics stay plain items. The choice depends on the column alone, so
            // a column never mixes the two kinds and its comparisons stay consistent.
            QTableWidgetItem* pItem =
                c == 0 || c == texts.size() - 1 ? new QTableWidgetItem(texts[c]) : new TSortedItem(texts[c], keys[c]);
            if (NUMERIC[static_cast<std::size_t>(c)])
                pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item.
            TableClass->setItem(r, c, pItem);
        }
    }
    // Must come after the filling: with sorting on, setItem could move a row at once, and the
    // loop's r would then point at another candidate.
    TableClass->setSortingEnabled(true);
    TableClass->horizontalHeader()->setSortIndicatorShown(true);
    TableClass->horizontalHeader()->setStretchLastSection(true);
    // Measures the cells' contents, so it has to follow the filling.
    TableClass->resizeColumnsToContents();
    pLayout->addWidget(TableClass);
    LabelWeakest = new QLabel(this);
    LabelWeakest->setObjectName(QStringLiteral("LabelWeakest"));
    LabelWeakest->setWordWrap(true);
    LabelWeakest->setText(
        m_Report.Weakest.empty()
            ? QStringLiteral("La classe non ha ancora risposto su nessun argomento.")
            : QStringLiteral("Argomenti pi\u00F9 deboli della classe: %1.").arg(Topics(m_Report, m_Report.Weakest)));
    pLayout->addWidget(LabelWeakest);
    auto* pButtons = new QHBoxLayout;
    pLayout->addLayout(pButtons);
    pButtons->addStretch();
    ButtonPrint = new QPushButton(QStringLiteral("&Stampa\u2026"), this);
    ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
    ButtonPrint->setAccessibleName(QStringLiteral("Stampa"));
    // Push buttons in a dialog are auto-default unless told otherwise; with this off, Enter goes
    // to the default button, Chiudi, even while Stampa has the focus.
    ButtonPrint->setAutoDefault(false);
    ButtonClose = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAccessibleName(QStringLiteral("Chiudi"));
    ButtonClose->setDefault(true);
    pButtons->addWidget(ButtonPrint);
    pButtons->addWidget(ButtonClose);
    connect(ButtonPrint, &QPushButton::clicked, this, [this] { RunGuarded([this] { ButtonPrintClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(980, 420);
}

// Works from its arguments alone, with no widget or clock, so the same report, name and date give
// the same page.
TPrintDocument TFormClass::Document(const TClassReport& Report, const QString& BankName, const QString& Date)
{
    TPrintSection section;
    section.Kind = TPrintKind::Table;
    section.Title = u"Classe";
    section.Subtitle = Utf16(BankName + QStringLiteral(" \u00B7 ") + Date);
    section.bFormLines = false;
    for (const QString& heading : HEADINGS)
        section.Table.Heading.push_back(Utf16(heading));
    section.Table.Shares = SHARES;
    section.Table.Numeric = NUMERIC;
    // Rows keep the report's order; a sort made by clicking a heading in the dialog does not reach
    // the paper.
    for (const TStudentRow& row : Report.Rows)
    {
        std::vector<std::u16string> cells;
        for (const QString& text : RowTexts(Report, row))
            cells.push_back(Utf16(text));
        section.Table.Rows.push_back(std::move(cells));
    }
    section.Table.Notes.push_back(
        Utf16(Report.Weakest.empty()
                  ? QStringLiteral("La classe non ha ancora risposto su nessun argomento.")
                  : QStringLiteral("Argomenti pi\u00F9 deboli della classe: %1.").arg(Topics(Report, Report.Weakest))));
    // The 50 is fixed wording, not a value read from the report: if the rule for giving an
    // estimate changes, this sentence must be changed by hand.
    section.Table.Notes.push_back(
        u"La probabilit\u00E0 di superare l'esame di oggi \u00E8 data con il suo intervallo da 50 risposte in su; "
        u"gli argomenti pi\u00F9 deboli sono quelli con la minore probabilit\u00E0 di risposta esatta tra quelli "
        u"su cui il candidato ha risposto.");
    TPrintDocument document;
    document.Sections.push_back(std::move(section));
    return document;
}

// The date is taken at the click, so a dialog left open past midnight prints the new day over the
// figures it was opened with.
void TFormClass::ButtonPrintClick()
{
    TQuizPrinter::Preview(Document(m_Report, m_BankName, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))),
                          QStringLiteral("Classe"), *this);
}
