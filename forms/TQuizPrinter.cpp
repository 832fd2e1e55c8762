// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TQuizPrinter.h"

#include "TFormMain.h"
#include "TFormProgress.h"
#include "TStudyRecorder.h"
#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "print/TPdfExport.h"
#include "print/TPrintLayout.h"

#include <QAction>
#include <QButtonGroup>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace
{

// QString holds UTF-16 already, so the text passes to the print types unchanged.
std::u16string Utf16(const QString& Text)
{
    return Text.toStdU16String();
}

} // namespace

// Main is the parent and deletes this object, so the reference to it stays valid. pStudy may be
// null; then no report is offered. Both menu actions take the same path: Choices lists what can be
// printed, AskChoice picks one, Document builds it, and only the output differs.
TQuizPrinter::TQuizPrinter(TFormMain& Main, TStudyRecorder* pStudy) : QObject(&Main), m_Main(Main), m_pStudy(pStudy)
{
    // The report prints the same chance of passing as the Progressi window shows for the open bank.
    PassChance = [](TStudyHistory& History) -> std::optional<double>
    {
        // Without an open bank there is nothing to reckon the chance on; the report then goes
        // without it.
        if (!DataBanker || !DataBanker->HasRecords())
            return std::nullopt;
        // The offset from UTC is passed in milliseconds: two hours ahead is 7200 seconds, so
        // 7200000.
        const TProgressReport report =
            MakeProgressReport(TFormProgress::CachedReadyBankOf(*DataBanker), History.Digest(), TStudyHistory::NowMs(),
                               static_cast<int64_t>(QDateTime::currentDateTime().offsetFromUtc()) * 1000);
        if (!report.Pass)
            return std::nullopt;
        return report.Pass->fPass;
    };
    FilePrint = new QAction(QStringLiteral("S&tampa\u2026"), &Main);
    FilePrint->setObjectName(QStringLiteral("FilePrint"));
    FilePrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    FileExportPdf = new QAction(QStringLiteral("Esporta in P&DF\u2026"), &Main);
    FileExportPdf->setObjectName(QStringLiteral("FileExportPdf"));
    // Each insertion lands directly before Exit, so the order of these calls is the order in the
    // menu: print, export, separator, Exit.
    Main.File->insertAction(Main.FileExit, FilePrint);
    Main.File->insertAction(Main.FileExit, FileExportPdf);
    Main.File->insertSeparator(Main.FileExit);
    // Qt does not support an exception passing out of a slot, hence RunGuarded around both
    // handlers.
    connect(FilePrint, &QAction::triggered, this, [this] { RunGuarded([this] { PrintPreview(); }); });
    connect(FileExportPdf, &QAction::triggered, this, [this] { RunGuarded([this] { ExportPdf(); }); });
    // Enabled while there is something to print; the handlers check again, for a shortcut pressed meanwhile.
    connect(Main.File, &QMenu::aboutToShow, this,
            [this]
            {
                for (QAction* pAction : {FilePrint, FileExportPdf})
                    pAction->setEnabled(!Choices().empty());
            });
}

// The title heads the printed section, names the print job and, with ".pdf" added, is the file
// name ExportPdf suggests, so it must hold only characters that a file name allows.
QString TQuizPrinter::TitleOf(TChoice Choice)
{
    switch (Choice)
    {
    case TChoice::Scored: return QStringLiteral("Quiz corretto");
    case TChoice::Errors: return QStringLiteral("Errori e risposte giuste");
    case TChoice::Report: return QStringLiteral("Progressi");
    // Sheet leaves the switch for the return below. With no default label, a compiler can warn
    // when a new choice is not handled.
    case TChoice::Sheet: break;
    }
    return QStringLiteral("Scheda del quiz");
}

// Fills the heading that all kinds share, then branches. The report returns before the quiz's
// records are looked at, so it can be made with no quiz open; the other kinds take their items
// from the current quiz.
TPrintDocument TQuizPrinter::Document(TChoice Choice) const
{
    TPrintSection section;
    section.Title = Utf16(TitleOf(Choice));
    // Only the last extension is cut: "quiz.b.db" gives "quiz.b". Without a bank the subtitle
    // stays empty.
    if (DataBanker)
        section.Subtitle = Utf16(QFileInfo(FromPath(DataBanker->FileName())).completeBaseName());
    section.Candidate = Utf16(Candidate);
    section.Date = Utf16(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (Choice == TChoice::Report)
    {
        section.Kind = TPrintKind::Report;
        section.bFormLines = false;
        // The report covers the candidate's history rather than one database, so the candidate and
        // the date replace the bank's name set above.
        section.Subtitle = Utf16(Candidate.isEmpty() ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                     : Candidate + QStringLiteral(" \u00B7 ") +
                                                           QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        if (TStudyHistory* pHistory = m_pStudy ? m_pStudy->History() : nullptr)
            section.Report = ReportOf(*pHistory);
        TPrintDocument document;
        document.Sections = {section};
        return document;
    }
    std::set<int> printed; // the error list names each statement once
    for (const TXDBRecord* pItem : m_Main.m_pSelRecords)
    {
        // The sheet's items are made from the bare record and its number, so the answers given in
        // the quiz cannot reach a sheet meant to be filled in.
        if (Choice == TChoice::Sheet)
            section.Items.push_back(TPrintData::ItemOf(*pItem->pDBRecord, pItem->nNumber));
        else if (Choice == TChoice::Scored || (!pItem->IsCorrect() && printed.insert(pItem->pDBRecord->nId).second))
            section.Items.push_back(TPrintData::ItemOf(*pItem));
    }
    TPrintDocument document;
    if (Choice == TChoice::Sheet)
    {
        section.Kind = TPrintKind::Sheet;
        // The key is copied after the items are in, so its numbers match the sheet's. Only its
        // kind, title and form lines differ.
        TPrintSection key = section;
        key.Kind = TPrintKind::Key;
        key.Title = u"Chiave delle risposte";
        key.bFormLines = false;
        document.Sections = {section, key};
        return document;
    }
    section.Kind = TPrintKind::Scored;
    // The result is the info line's text as it stands now. Choices offers the two scored kinds
    // only while the results are shown, when that line holds the result.
    section.Result = Utf16(m_Main.LabelInfo->text());
    document.Sections = {section};
    return document;
}

// The order counts: AskChoice lists the choices in it and preselects the first. After a scored
// quiz with a history that is Scored, Errors, Sheet, Report; before scoring, Sheet comes first. An
// empty list means there is nothing to print.
std::vector<TQuizPrinter::TChoice> TQuizPrinter::Choices() const
{
    std::vector<TChoice> choices;
    if (m_Main.m_bResultsShown && !m_Main.m_pSelRecords.empty())
        choices = {TChoice::Scored, TChoice::Errors};
    if (!m_Main.m_pSelRecords.empty())
        choices.push_back(TChoice::Sheet);
    if (m_pStudy && m_pStudy->History())
        choices.push_back(TChoice::Report);
    return choices;
}

// Asks only when there is something to choose: a single choice is returned without a dialog. No
// value stands both for nothing to print and for a cancelled dialog, and the caller treats them
// alike.
std::optional<TQuizPrinter::TChoice> TQuizPrinter::AskChoice() const
{
    const std::vector<TChoice> choices = Choices();
    if (choices.size() <= 1)
        return choices.empty() ? std::nullopt : std::optional<TChoice>(choices.front());
    QDialog dialog(&m_Main);
    dialog.setObjectName(QStringLiteral("DlgPrintChoice"));
    dialog.setWindowTitle(QStringLiteral("Brivola :  Che cosa stampare"));
    dialog.setAccessibleName(QStringLiteral("Che cosa stampare"));
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pGroup = new QButtonGroup(&dialog);
    const auto caption = [](TChoice Choice)
    {
        switch (Choice)
        {
        case TChoice::Scored: return QStringLiteral("Il quiz &corretto, con le risposte date e quelle giuste");
        case TChoice::Errors: return QStringLiteral("Solo gli &errori, con le risposte giuste");
        case TChoice::Report: return QStringLiteral("I &progressi: argomenti e ultimi esami");
        case TChoice::Sheet: break;
        }
        return QStringLiteral("La &scheda da compilare, con la chiave");
    };
    const auto name = [](TChoice Choice)
    {
        switch (Choice)
        {
        case TChoice::Scored: return QStringLiteral("RadioScored");
        case TChoice::Errors: return QStringLiteral("RadioErrors");
        case TChoice::Report: return QStringLiteral("RadioReport");
        case TChoice::Sheet: break;
        }
        return QStringLiteral("RadioSheet");
    };
    for (const TChoice choice : choices)
    {
        auto* pRadio = new QRadioButton(caption(choice), &dialog);
        pRadio->setObjectName(name(choice));
        // The '&' marks the shortcut letter for the eye only; a screen reader would otherwise be
        // given it as part of the name.
        pRadio->setAccessibleName(caption(choice).remove(QLatin1Char('&')));
        // The enumerator serves as the button's id, which the cast at the end turns back into the
        // choice. It must not be -1, for which Qt assigns an id of its own.
        pGroup->addButton(pRadio, static_cast<int>(choice));
        pLayout->addWidget(pRadio);
    }
    // One button is checked from the start, and an exclusive group cannot be cleared by a click,
    // so checkedId() has a real choice to return.
    pGroup->buttons().first()->setChecked(true);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    pButtons->setObjectName(QStringLiteral("ButtonBox"));
    pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    pButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    pLayout->addWidget(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (ShowModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return static_cast<TChoice>(pGroup->checkedId());
}

// Gathers three things from the history: right answers out of all answers by topic, the latest
// exams, and the chance of passing. The map puts the topics in order of name.
TPrintReport TQuizPrinter::ReportOf(TStudyHistory& History) const
{
    TPrintReport report;
    report.nMaxErrors = TQuizRules::TODAYSEXAMMAXERRORS;
    std::map<std::string, TReportTopic> topics;
    for (const TStudyLine& line : History.Lines())
    {
        TReportTopic& topic = topics[line.Answer.Topic];
        ++topic.nAnswers;
        // An answer counts once in the total and once more here when right: three answers with one
        // mistake give 2 out of 3.
        topic.nRight += line.Answer.bRight ? 1 : 0;
    }
    for (auto& [name, topic] : topics)
    {
        topic.Name = name.empty() ? u"Senza argomento" : QString::fromStdString(name).toStdU16String();
        report.Topics.push_back(topic);
    }
    // The last ten exams of today's kind that were scored, oldest first.
    std::vector<TStudyQuiz> exams;
    // A quiz without an end time was not finished and is left out, as are the other study modes.
    for (const TStudyQuiz& quiz : History.Quizzes())
        if (quiz.Mode == TStudyMode::Esame && quiz.nEndMs)
            exams.push_back(quiz);
    // With 13 exams the loop starts at index 3 and takes the last ten; with 4 it starts at 0. The
    // test comes first because the size is unsigned and 4 - 10 would wrap to a huge number.
    const std::size_t nFirst = exams.size() > 10 ? exams.size() - 10 : 0;
    for (std::size_t i = nFirst; i < exams.size(); ++i)
    {
        TReportExam exam;
        exam.When =
            Utf16(QDateTime::fromMSecsSinceEpoch(exams[i].nStartMs).toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        exam.nErrors = exams[i].nErrors;
        exam.nSize = exams[i].nSize;
        // The verdict stored with the exam wins; one without a verdict is judged by its errors
        // under today's rule.
        exam.bPassed = exams[i].bPassed.value_or(TQuizRules::IsTodaysExamPassed(exams[i].nErrors));
        exam.bTimedOut = exams[i].bTimedOut;
        report.Exams.push_back(exam);
    }
    // PassChance can be replaced or emptied from outside, and calling an empty std::function
    // throws.
    if (PassChance)
        report.PassChance = PassChance(History);
    return report;
}

// The step that preview and export share. No value means stop quietly: the candidate cancelled,
// nothing could be printed, or the message about an empty error list has already been shown.
std::optional<std::pair<TQuizPrinter::TChoice, TPrintDocument>> TQuizPrinter::ChosenDocument() const
{
    const std::optional<TChoice> choice = AskChoice();
    if (!choice)
        return std::nullopt;
    TPrintDocument document = Document(*choice);
    // An empty error list is said as the error list's own save says it.
    if (*choice == TChoice::Errors && document.Sections.front().Items.empty())
    {
        m_Main.ShowError(130);
        return std::nullopt;
    }
    return std::make_pair(*choice, std::move(document));
}

void TQuizPrinter::PrintPreview()
{
    // The preview's paint handler refers to the document inside this optional, so it must live
    // until the modal dialog has closed.
    const auto chosen = ChosenDocument();
    if (!chosen)
        return;
    const auto& [choice, document] = *chosen;
    // Declared before the dialog, which keeps a pointer to it, and so destroyed after it. The A4
    // layout is set first, for the preview to open with it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12),
                                      QPageLayout::Millimeter));
    printer.setDocName(TitleOf(choice));
    QPrintPreviewDialog dialog(&printer, &m_Main);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("Brivola :  Anteprima di stampa"));
    // The preview asks for painting again when the page setup changes, so the handler may run
    // several times. It only reads the document and lays it out anew for the printer it is given.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [&document](QPrinter* pPrinter) { RunGuarded([&] { TPrintLayout::Print(document, *pPrinter); }); });
    ShowModal(dialog);
}

// Asks what to export before where, because the suggested name comes from the choice: the error
// list proposes "Errori e risposte giuste.pdf". Cancelling either question writes nothing.
void TQuizPrinter::ExportPdf()
{
    const auto chosen = ChosenDocument();
    if (!chosen)
        return;
    const auto& [choice, document] = *chosen;
    TFileDialogRequest request;
    request.bSave = true;
    request.Title = QStringLiteral("Esporta in PDF");
    request.Filter = QStringLiteral("Documento PDF|*.pdf");
    request.DefaultExt = QStringLiteral("pdf");
    request.InitialName = TitleOf(choice) + QStringLiteral(".pdf");
    const std::optional<QString> name = PromptForFileName(request);
    if (!name)
        return;
    TPdfExport::Write(document, Utf16(TitleOf(choice)), ToPath(*name));
}
