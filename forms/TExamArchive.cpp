// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TExamArchive.h"

#include "TFormMain.h"
#include "TFormProgress.h"
#include "TFormUtils.h"
#include "TStudyRecorder.h"
#include "bank/TDataBanker.h"
#include "bank/TRecordKey.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Picture.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

// Adds a row of buttons to the progress window for going back over past exams: reopening one,
// drilling its errors, removing it, or listing the statements most often wrong. Each time the
// window is shown, the table's rows are matched with the exams in the study history, and each
// matching row keeps its exam's key in its first cell. The click handlers start from that key, or
// from the whole history, and tie answers to the open bank's questions by fingerprint. History and
// bank are looked up afresh at each use, and either may be absent.
std::function<QString(const TQuestion&)> TExamArchive::ExplanationOf;

namespace
{

// Local time, to the minute. Refresh compares this text with the date in the table's first column,
// so the format must stay the same as the one the table is filled with, or no row gets a key.
QString When(int64_t nMs)
{
    return QDateTime::fromMSecsSinceEpoch(nMs).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The answers of Record that the bits of nTicks name, in words; "senza risposta" for none.
QString AnswerWords(const TQuestion& Record, unsigned nTicks)
{
    // Bit k stands for Answers[k]: nTicks 5, binary 101, gives the first and third answers joined
    // by " / ". Bits from DBANSWERS up are ignored.
    QStringList words;
    for (int k = 0; k < DBANSWERS; ++k)
        if ((nTicks >> k & 1u) != 0)
            words.append(TFormUtils::ViewText(Record.Answers[k]));
    return words.isEmpty() ? QStringLiteral("senza risposta") : words.join(QStringLiteral(" / "));
}

// Packs the bCorrect flags into the bit layout AnswerWords reads, so that the right answers are
// put in words just as the given ones are. If only the second answer is correct, the result is 2.
unsigned CorrectTicks(const TQuestion& Record)
{
    unsigned n = 0;
    for (int k = 0; k < DBANSWERS; ++k)
        n |= Record.bCorrect[k] != 0 ? 1u << k : 0u;
    return n;
}

} // namespace

// The object is a child of Form, which deletes it, so the caller need not keep the pointer. pStudy
// may be null: the buttons then stay disabled.
TExamArchive* TExamArchive::Attach(TFormProgress& Form, TFormMain& Main, TStudyRecorder* pStudy)
{
    return new TExamArchive(Form, Main, pStudy);
}

// The form's exam grid and its column layout must exist by now, as both are used here. The new row
// goes in just before the column's last item; the lower bound of 0 covers an empty column.
TExamArchive::TExamArchive(TFormProgress& Form, TFormMain& Main, TStudyRecorder* pStudy)
    : QObject(&Form), m_Form(Form), m_Main(Main), m_pStudy(pStudy), m_pGrid(Form.GridExams)
{
    setObjectName(QStringLiteral("ExamArchive"));
    auto* pRow = new QHBoxLayout;
    // Makes one button and appends it to the row, so the order of the calls is the order on
    // screen.
    const auto button = [&](const QString& Caption, const char* szName, const QString& Help)
    {
        auto* pButton = new QPushButton(Caption, &Form);
        pButton->setObjectName(QString::fromLatin1(szName));
        // A screen reader should get the caption without its shortcut mark: "Ri&vedi" becomes
        // "Rivedi".
        pButton->setAccessibleName(QString(Caption).remove(QLatin1Char('&')));
        pButton->setAccessibleDescription(Help);
        pButton->setToolTip(Help);
        // In a dialog, Enter may press an auto-default button; these must be pressed on purpose.
        pButton->setAutoDefault(false);
        pRow->addWidget(pButton);
        return pButton;
    };
    ButtonReview = button(QStringLiteral("Ri&vedi"), "ButtonReviewExam",
                          QStringLiteral("Riapre l'esame scelto: ogni affermazione, la risposta data e quella giusta"));
    ButtonDrill = button(QStringLiteral("Ripeti gli &errori"), "ButtonDrillExam",
                         QStringLiteral("Un quiz degli errori dell'esame scelto"));
    ButtonRemove = button(QStringLiteral("E&limina\u2026"), "ButtonRemoveExam",
                          QStringLiteral("Toglie l'esame scelto dalla storia dei progressi"));
    // The stretch keeps the three buttons for the chosen exam on the left and sends the one for
    // the whole history to the right.
    pRow->addStretch(1);
    ButtonMostWrong = button(QStringLiteral("Le pi\u00F9 &sbagliate\u2026"), "ButtonMostWrong",
                             QStringLiteral("Le affermazioni sbagliate pi\u00F9 spesso, e un quiz di esse"));
    // Below the exams, above the window's own buttons.
    if (auto* pColumn = qobject_cast<QVBoxLayout*>(Form.layout()))
        pColumn->insertLayout(std::max(0, pColumn->count() - 1), pRow);
    connect(ButtonReview, &QPushButton::clicked, this, [this] { RunGuarded([this] { ReviewClick(); }); });
    connect(ButtonDrill, &QPushButton::clicked, this, [this] { RunGuarded([this] { DrillClick(); }); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { RunGuarded([this] { RemoveClick(); }); });
    connect(ButtonMostWrong, &QPushButton::clicked, this, [this] { RunGuarded([this] { MostWrongClick(); }); });
    connect(m_pGrid, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
    // The table is filled each time the window opens.
    Form.installEventFilter(this);
    // No row has a key before the first Refresh, so the three exam buttons start out disabled.
    UpdateButtons();
}

bool TExamArchive::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A filter runs before the form handles its own Show event, so the rows must be filled before
    // the window is shown. The event is not swallowed: the base class's result lets it go on to
    // the form.
    if (pWatched == &m_Form && pEvent->type() == QEvent::Show)
        RunGuarded([this] { Refresh(); });
    return QObject::eventFilter(pWatched, pEvent);
}

// Null without a recorder, or when the recorder has no history; each caller tests for it.
TStudyHistory* TExamArchive::History() const
{
    return m_pStudy ? m_pStudy->History() : nullptr;
}

// Searches the bank from its start, working out each question's identity on the way; the first
// match wins. Null when no bank is open or the bank lacks the statement. The pointer leads into
// the bank's own questions, so it must not be kept once the bank changes.
const TQuestion* TExamArchive::RecordOf(const TRecordKey::TFingerprint& Fingerprint) const
{
    if (!DataBanker)
        return nullptr;
    for (const TQuestion& question : DataBanker->GetQuestions())
        if (TRecordKey::Identity(question) == Fingerprint)
            return &question;
    return nullptr;
}

// Rebuilds the list of exams and pairs it with the rows by position, then checks each pair by its
// date. Without a history or a bank the list stays empty and every row loses its key.
void TExamArchive::Refresh()
{
    TStudyHistory* pHistory = History();
    std::vector<TStudyQuiz> exams;
    if (pHistory && DataBanker)
    {
        // The exams the table lists: today's exams scored, with an answer on the open bank, by their end.
        std::set<TRecordKey::TFingerprint> bank;
        for (const TQuestion& question : DataBanker->GetQuestions())
            bank.insert(TRecordKey::Identity(question));
        // Keys of the quizzes with at least one answer on the open bank; one is enough for an exam
        // to count.
        std::set<std::string> onBank;
        for (const TStudyLine& line : pHistory->Lines())
            if (bank.count(line.Answer.Fingerprint) > 0)
                onBank.insert(line.QuizKey);
        for (const TStudyQuiz& quiz : pHistory->Quizzes())
            if (quiz.Mode == TStudyMode::Esame && quiz.nEndMs && onBank.count(quiz.Key) > 0)
                exams.push_back(quiz);
        // Dereferencing nEndMs is sound here because quizzes without an end were left out above.
        // Exams that ended at the same moment keep the history's order.
        std::stable_sort(exams.begin(), exams.end(),
                         [](const TStudyQuiz& a, const TStudyQuiz& b) { return *a.nEndMs < *b.nEndMs; });
    }
    // The newest first, as the table shows them; a row whose date is not its exam's keeps no key.
    for (int r = 0; r < m_pGrid->rowCount(); ++r)
        if (QTableWidgetItem* pItem = m_pGrid->item(r, 0))
        {
            // The list runs from oldest to newest and the table the other way: with 3 exams, row 0
            // takes exams[2] and row 2 takes exams[0]. Testing r against n first keeps a surplus
            // row from wrapping the unsigned index.
            const std::size_t n = exams.size();
            const bool bMatch = static_cast<std::size_t>(r) < n &&
                                pItem->text() == When(*exams[n - 1 - static_cast<std::size_t>(r)].nEndMs);
            // The key is written even when it is empty, so that one left from an earlier filling
            // cannot point at the wrong exam.
            pItem->setData(KEYROLE,
                           bMatch ? QString::fromStdString(exams[n - 1 - static_cast<std::size_t>(r)].Key) : QString());
        }
    // Changing a cell's data does not move the current cell, so the grid's signal would not bring
    // the buttons up to date.
    UpdateButtons();
}

std::string TExamArchive::CurrentKey() const
{
    // The current row is -1 when nothing is chosen. An empty key, here or from an unmatched row,
    // means that no exam can be acted on.
    const QTableWidgetItem* pItem = m_pGrid->currentRow() >= 0 ? m_pGrid->item(m_pGrid->currentRow(), 0) : nullptr;
    return pItem ? pItem->data(KEYROLE).toString().toStdString() : std::string();
}

void TExamArchive::UpdateButtons()
{
    const bool bExam = !CurrentKey().empty() && History() != nullptr;
    for (QPushButton* pButton : {ButtonReview, ButtonDrill, ButtonRemove})
        pButton->setEnabled(bExam);
    // This list draws on the whole history, so it needs no chosen exam.
    ButtonMostWrong->setEnabled(History() != nullptr);
}

// Keeps the order of the history's lines, which gives the statements their numbers in the review.
std::vector<TStudyAnswer> TExamArchive::AnswersOf(const std::string& Key) const
{
    std::vector<TStudyAnswer> answers;
    if (TStudyHistory* pHistory = History())
        for (const TStudyLine& line : pHistory->Lines())
            if (line.QuizKey == Key)
                answers.push_back(line.Answer);
    return answers;
}

void TExamArchive::ReviewClick()
{
    const std::string key = CurrentKey();
    if (key.empty())
        return;
    // A key that is not empty was read from this very cell, so the item exists.
    const QString when = m_pGrid->item(m_pGrid->currentRow(), 0)->text();
    const std::vector<TStudyAnswer> answers = AnswersOf(key);
    int nErrors = 0, nBlank = 0;
    for (const TStudyAnswer& answer : answers)
    {
        // An answer left blank and not marked right counts in both totals: 4 not right, 1 of them
        // blank, out of 30 reads "4 errori su 30 (1 senza risposta)".
        nErrors += answer.bRight ? 0 : 1;
        nBlank += answer.bBlank ? 1 : 0;
    }
    QString html = QStringLiteral("<h3>Esame del %1: %2 errori su %3%4</h3>")
                       .arg(when)
                       .arg(nErrors)
                       .arg(answers.size())
                       .arg(nBlank > 0 ? QStringLiteral(" (%1 senza risposta)").arg(nBlank) : QString());
    std::vector<std::pair<QString, QImage>> pictures;
    int nNumber = 0;
    for (const TStudyAnswer& answer : answers)
    {
        ++nNumber;
        const TQuestion* pRecord = RecordOf(answer.Fingerprint);
        // The mark and the word, so that none rests on colour alone.
        const QString verdict = answer.bBlank   ? QStringLiteral("\u2013 senza risposta")
                                : answer.bRight ? QStringLiteral("\u2713 esatta")
                                                : QStringLiteral("\u2717 sbagliata");
        const QString colour = answer.bBlank   ? QStringLiteral("#4d4d4d")
                               : answer.bRight ? QStringLiteral("#1e6b1e")
                                               : QStringLiteral("#b00000");
        // Only a percent sign followed by a digit is a placeholder, so the one in the width stays
        // as it is. The cell is left open here; each path below must close the cell, row and
        // table.
        html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\"><tr><td valign=\"top\">"
                               "<b>%1.</b> <b style=\"color:%2\">%3</b>%4<br>")
                    .arg(nNumber)
                    .arg(colour, verdict.toHtmlEscaped(),
                         answer.bGuessed ? QStringLiteral(", tirata a indovinare") : QString());
        if (pRecord == nullptr)
        {
            html += QStringLiteral("Affermazione n. %1, che questo database non ha pi\u00F9.</td></tr></table><hr>")
                        .arg(answer.nNumber);
            // The fragment just added has closed its table, and without a record there is nothing
            // more to show.
            continue;
        }
        // The picture beside its own statement, in the row's second cell.
        QString figure;
        if (pRecord->ShowsPicture())
        {
            try
            {
                // The statement's number makes the name unique in this review. The same name
                // serves as the image's source in the HTML and as its key among the document's
                // resources.
                const QString name = QStringLiteral("figura%1").arg(nNumber);
                QImage image =
                    JpegToImage(reinterpret_cast<const uint8_t*>(pRecord->Picture.data()), pRecord->Picture.size());
                // A figure kept larger than a card is shown at a card's size, as the card does.
                if (image.width() > 200 || image.height() > 150)
                    image = image.scaled(200, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                // Reached only when decoding did not throw, so the picture and the tag that names
                // it are added together or not at all.
                pictures.emplace_back(name, std::move(image));
                figure = QStringLiteral("<td width=\"210\" valign=\"top\"><img src=\"%1\"></td>").arg(name);
            }
            catch (const Exception&)
            {
                // A broken picture leaves the statement without it, as on the card.
            }
        }
        // Bank text is escaped before it joins the HTML; otherwise a "<" in a statement would be
        // read as markup.
        html += QStringLiteral("<b>") + TFormUtils::ViewText(pRecord->Question).toHtmlEscaped() +
                QStringLiteral("</b><br>");
        // nTicks may be absent, so it is tested before it is dereferenced. Ticks of zero come out
        // as "senza risposta" too, through AnswerWords.
        const QString given =
            answer.bBlank || !answer.nTicks ? QStringLiteral("senza risposta") : AnswerWords(*pRecord, *answer.nTicks);
        // Both texts go in with a single arg call, which fills the places in one pass: a "%2"
        // inside an answer is then left alone, where chained calls would replace it.
        html += QStringLiteral("Risposta data: %1<br>Risposta giusta: %2")
                    .arg(given.toHtmlEscaped(), AnswerWords(*pRecord, CorrectTicks(*pRecord)).toHtmlEscaped());
        // Only where the bank explains the statement.
        const QString explanation =
            ExplanationOf ? ExplanationOf(*pRecord) : TFormUtils::ViewText(pRecord->Explanation);
        // The text comes from ExplanationOf when one is set, otherwise from the record's own
        // explanation.
        if (!explanation.isEmpty())
            html += QStringLiteral("<br><i>Spiegazione:</i> ") + explanation.toHtmlEscaped();
        html += QStringLiteral("</td>") + figure + QStringLiteral("</tr></table><hr>");
    }
    // The dialog lives on the stack and owns the widgets made below, so they all go when the
    // method returns; ShowModal must therefore be the last step.
    QDialog dialog(&m_Form);
    dialog.setObjectName(QStringLiteral("DlgExamReview"));
    dialog.setWindowTitle(QStringLiteral("Brivola :  Esame del %1").arg(when));
    dialog.setAccessibleName(QStringLiteral("Esame del %1").arg(when));
    dialog.setFont(AppFont(11));
    dialog.resize(760, 620);
    auto* pColumn = new QVBoxLayout(&dialog);
    auto* pBrowser = new QTextBrowser(&dialog);
    pBrowser->setObjectName(QStringLiteral("BrowserExamReview"));
    pBrowser->setAccessibleName(QStringLiteral("Affermazioni dell'esame, con le risposte"));
    pBrowser->setReadOnly(true);
    pBrowser->setFont(AppFont(13));
    pBrowser->document()->setDefaultFont(AppFont(13));
    // Bold in the family whose bold face is real, as in the guide.
    pBrowser->document()->setDefaultStyleSheet(
        QStringLiteral("b, h3 { font-family: '%1'; }").arg(AppFont(13, true).family()));
    for (const auto& [name, picture] : pictures)
        pBrowser->document()->addResource(QTextDocument::ImageResource, QUrl(name), picture);
    // Comes after the style sheet and the pictures: a default style sheet affects only HTML set
    // after it, and the image names must be found when the text is laid out.
    pBrowser->setHtml(html);
    pColumn->addWidget(pBrowser, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    pButtons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Chiudi"));
    // Close carries the reject role, so it is this signal that the button sends.
    connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    pColumn->addWidget(pButtons);
    pBrowser->setFocus();
    ShowModal(dialog);
}

void TExamArchive::DrillClick()
{
    const std::string key = CurrentKey();
    if (key.empty())
        return;
    TVecInt ids;
    // Drops repeats while ids keeps the order of the exam: errors on records 12, 7 and 12 give 12,
    // 7.
    std::set<int> listed;
    for (const TStudyAnswer& answer : AnswersOf(key))
        if (!answer.bRight)
            if (const TQuestion* pRecord = RecordOf(answer.Fingerprint); pRecord && listed.insert(pRecord->nId).second)
                ids.push_back(pRecord->nId);
    // Happens when every answer was right, or when the open bank has none of the statements
    // missed.
    if (ids.empty())
    {
        TMessageBoxRequest box;
        box.Title = QStringLiteral("Brivola :");
        box.Text = QStringLiteral("Questo esame non ha errori da ripetere su questo database.");
        box.Icon = TMsgIcon::Information;
        ShowMessageBox(box);
        return;
    }
    // The progress window gives way only if the quiz did start; otherwise it stays with its choice
    // intact.
    if (m_Main.StartQuizOf(ids))
        m_Form.hide();
}

void TExamArchive::RemoveClick()
{
    const std::string key = CurrentKey();
    TStudyHistory* pHistory = History();
    if (key.empty() || !pHistory)
        return;
    TMessageBoxRequest box;
    box.Title = QStringLiteral("Brivola :");
    box.Text = QStringLiteral("Eliminare dalla storia dei progressi l'esame del %1? Le sue risposte non conteranno "
                              "pi\u00F9, neanche importando i progressi esportati prima.")
                   .arg(m_pGrid->item(m_pGrid->currentRow(), 0)->text());
    box.Icon = TMsgIcon::Warning;
    box.Buttons = TMsgButtons::YesNo;
    // Enter pressed without thinking must not delete an exam.
    box.bDefaultNo = true;
    if (ShowMessageBox(box) != TMsgResult::Yes)
        return;
    try
    {
        pHistory->RemoveQuiz(key);
    }
    catch (const EStudyError& e)
    {
        // The table has not been touched yet, so after the message it still shows the exam. Only
        // EStudyError is handled here; other exceptions pass on to RunGuarded.
        TMessageBoxRequest fail;
        fail.Title = QStringLiteral("Brivola :");
        fail.Text = QStringLiteral("L'esame non \u00E8 stato eliminato:\n%1").arg(QString::fromStdString(e.Message()));
        fail.Icon = TMsgIcon::Warning;
        ShowMessageBox(fail);
        return;
    }
    if (DataBanker)
        m_Form.Open(pHistory, *DataBanker);
    // Called outright because the event filter refreshes only at a Show event, and the rows need
    // keys that match the shorter history.
    Refresh();
}

void TExamArchive::MostWrongClick()
{
    TStudyHistory* pHistory = History();
    if (!pHistory || !DataBanker)
        return;
    struct TCount
    {
        int nWrong = 0, nAnswers = 0;
    };
    // Totals over every line of the history, whatever the kind of quiz, not just over the exams in
    // the table.
    std::map<TRecordKey::TFingerprint, TCount> counts;
    for (const TStudyLine& line : pHistory->Lines())
    {
        // The first answer to a statement creates its entry, with both counts at zero.
        TCount& count = counts[line.Answer.Fingerprint];
        ++count.nAnswers;
        count.nWrong += line.Answer.bRight ? 0 : 1;
    }
    struct TRow
    {
        const TQuestion* pRecord;
        TCount Count;
    };
    // Walking the bank rather than the counts leaves out statements of other banks and gives the
    // order that the stable sort keeps for ties.
    std::vector<TRow> rows;
    for (const TQuestion& question : DataBanker->GetQuestions())
        if (const auto it = counts.find(TRecordKey::Identity(question)); it != counts.end() && it->second.nWrong > 0)
            rows.push_back({&question, it->second});
    // Most errors first; of as many, the larger share wrong, then the bank's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRow& a, const TRow& b)
                     {
                         if (a.Count.nWrong != b.Count.nWrong)
                             return a.Count.nWrong > b.Count.nWrong;
                         // Compares the shares by cross-multiplying, with no division or rounding:
                         // 3 wrong of 4 against 3 of 10 gives 3 * 10 = 30 > 3 * 4 = 12, so the
                         // first comes before.
                         return a.Count.nWrong * b.Count.nAnswers > b.Count.nWrong * a.Count.nAnswers;
                     });
    // Cut only after sorting, so that what falls away is the least often wrong.
    if (rows.size() > static_cast<std::size_t>(MOSTWRONG))
        rows.resize(MOSTWRONG);

    QDialog dialog(&m_Form);
    dialog.setObjectName(QStringLiteral("DlgMostWrong"));
    dialog.setWindowTitle(QStringLiteral("Brivola :  Le pi\u00F9 sbagliate"));
    dialog.setAccessibleName(QStringLiteral("Le affermazioni pi\u00F9 sbagliate"));
    dialog.setFont(AppFont(11));
    dialog.resize(680, 480);
    auto* pColumn = new QVBoxLayout(&dialog);
    auto* pLabel = new QLabel(rows.empty() ? QStringLiteral("Nessuna affermazione di questo database \u00E8 stata "
                                                            "ancora sbagliata.")
                                           : QStringLiteral("Le affermazioni sbagliate pi\u00F9 spesso:"),
                              &dialog);
    pColumn->addWidget(pLabel);
    auto* pGrid = new QTableWidget(static_cast<int>(rows.size()), 4, &dialog);
    pGrid->setObjectName(QStringLiteral("GridMostWrong"));
    pGrid->setAccessibleName(QStringLiteral("Affermazioni sbagliate pi\u00F9 spesso"));
    pGrid->setHorizontalHeaderLabels({QStringLiteral("Numero"), QStringLiteral("Affermazione"),
                                      QStringLiteral("Errori"), QStringLiteral("Risposte")});
    pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    pGrid->verticalHeader()->hide();
    pGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    pLabel->setBuddy(pGrid);
    TVecInt ids;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    {
        const TRow& row = rows[static_cast<std::size_t>(r)];
        // Collected in the order of the rows, so the quiz is asked for with the worst statement
        // first.
        ids.push_back(row.pRecord->nId);
        const QStringList texts = {QString::number(row.pRecord->nId), TFormUtils::ViewText(row.pRecord->Question),
                                   QString::number(row.Count.nWrong), QString::number(row.Count.nAnswers)};
        for (int c = 0; c < texts.size(); ++c)
            pGrid->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    if (pGrid->rowCount() > 0)
        pGrid->setCurrentCell(0, 0);
    pColumn->addWidget(pGrid, 1);
    auto* pButtons = new QDialogButtonBox(&dialog);
    QPushButton* pQuiz = pButtons->addButton(QStringLiteral("&Fai un quiz di queste"), QDialogButtonBox::AcceptRole);
    pQuiz->setObjectName(QStringLiteral("ButtonQuizMostWrong"));
    // With no rows there is nothing to ask, and only the closing button can be used.
    pQuiz->setEnabled(!ids.empty());
    pButtons->addButton(QStringLiteral("&Chiudi"), QDialogButtonBox::RejectRole);
    connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    pColumn->addWidget(pButtons);
    // The tests run from left to right: the quiz starts only once the dialog has been accepted and
    // closed, and the progress window hides only if it started.
    if (ShowModal(dialog) == QDialog::Accepted && !ids.empty() && m_Main.StartQuizOf(ids))
        m_Form.hide();
}
