// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TPlanPanel.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/Fonts.h"
#include "study/TStudyHistory.h"
#include "study/TStudyPlan.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <sstream>

namespace
{

// Today's plan before the history holds enough for a forecast.
constexpr int STARTAMOUNT = 30;

// Rounds to the nearest whole percent: 0.876 reads "88 %", and 0.996 already reads "100 %".
QString Percent(double f)
{
    return QString::number(static_cast<int>(std::lround(f * 100))) + QStringLiteral(" %");
}

// The exam date: Tab leaves it, as it leaves every other field; the arrow keys move between day,
// month and year. (A date field's own Tab walks its parts, and never leaves while it reads
// "nessuna".)
class TExamDateEdit : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    // The qualified call skips QDateEdit's own override and goes straight to the plain widget's
    // focus chain.
    bool focusNextPrevChild(bool bNext) override { return QWidget::focusNextPrevChild(bNext); }
};

QString Answers(int n)
{
    return n == 1 ? QStringLiteral("1 risposta") : QStringLiteral("%1 risposte").arg(n);
}

// The forecast with its low and high bounds, each rounded on its own by Percent.
QString Range(const TPlanForecast& Forecast)
{
    return QStringLiteral("%1 (tra %2 e %3)")
        .arg(Percent(Forecast.fExam), Percent(Forecast.fLow), Percent(Forecast.fHigh));
}

} // namespace

// Builds the fields and empty labels; the texts come with the first RefreshAt. The signals are
// connected last, after the target's starting value is set, so that building the panel computes
// nothing.
TPlanPanel::TPlanPanel(QWidget* pOwner) : QGroupBox(QStringLiteral("Piano fino all'esame"), pOwner)
{
    setObjectName(QStringLiteral("PanelPlan"));
    setAccessibleName(QStringLiteral("Piano fino all'esame"));
    auto* pGrid = new QGridLayout(this);

    // The labels name their fields (buddies) without a mnemonic: Tab reaches both fields, and a
    // label's shortcut cannot be released once the application object is gone, as at a
    // program's exit.
    auto* pDateLabel = new QLabel(QStringLiteral("Data dell'esame:"), this);
    EditExamDate = new TExamDateEdit(this);
    EditExamDate->setObjectName(QStringLiteral("EditExamDate"));
    EditExamDate->setAccessibleName(QStringLiteral("Data dell'esame"));
    EditExamDate->setCalendarPopup(true);
    EditExamDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // A date field cannot be empty, so "no exam" is its minimum date, which shows this text
    // instead of a date. RefreshAt puts that minimum at yesterday, a day nobody can book.
    EditExamDate->setSpecialValueText(QStringLiteral("nessuna"));
    pDateLabel->setBuddy(EditExamDate);
    auto* pTargetLabel = new QLabel(QStringLiteral("Obiettivo:"), this);
    SpinTarget = new QSpinBox(this);
    SpinTarget->setObjectName(QStringLiteral("SpinTarget"));
    SpinTarget->setAccessibleName(QStringLiteral("Probabilit\u00E0 di superare l'esame da raggiungere"));
    // The same bounds as ReadSettings accepts; change both together, or a stored target would be
    // dropped or clamped.
    SpinTarget->setRange(50, 99);
    SpinTarget->setSuffix(QStringLiteral(" %"));
    SpinTarget->setValue(90);
    pTargetLabel->setBuddy(SpinTarget);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pDateLabel);
    pRow->addWidget(EditExamDate);
    pRow->addSpacing(16);
    pRow->addWidget(pTargetLabel);
    pRow->addWidget(SpinTarget);
    pRow->addStretch(1);
    pGrid->addLayout(pRow, 0, 0, 1, 2);

    auto label = [this](const char* szName)
    {
        auto* pLabel = new QLabel(this);
        pLabel->setObjectName(QLatin1String(szName));
        pLabel->setWordWrap(true);
        pLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        return pLabel;
    };
    LabelForecast = label("LabelForecast");
    LabelPerDay = label("LabelPerDay");
    LabelToday = label("LabelToday");
    pGrid->addWidget(LabelForecast, 1, 0, 1, 2);
    pGrid->addWidget(LabelPerDay, 2, 0, 1, 2);
    pGrid->addWidget(LabelToday, 3, 0);
    ButtonToday = new QPushButton(QStringLiteral("Piano di &oggi"), this);
    ButtonToday->setObjectName(QStringLiteral("ButtonToday"));
    ButtonToday->setAccessibleName(QStringLiteral("Comincia il piano di oggi"));
    pGrid->addWidget(ButtonToday, 3, 1, Qt::AlignRight);
    pGrid->setColumnStretch(0, 1);

    connect(EditExamDate, &QDateEdit::dateChanged, this,
            [this]
            {
                // RefreshAt's changes to the range and the date can each emit this signal. Without
                // the flag, a halfway value would be written to the profile's file before its own
                // date is in the field.
                if (m_bLoading)
                    return;
                SaveSettings();
                Recompute();
            });
    connect(SpinTarget, &QSpinBox::valueChanged, this,
            [this]
            {
                if (m_bLoading)
                    return;
                SaveSettings();
                Recompute();
            });
    connect(ButtonToday, &QPushButton::clicked, this,
            [this]
            {
                // An empty std::function throws when called, so OnStart is tested too: it stays
                // unset until an owner assigns it.
                if (!m_Today.empty() && OnStart)
                    OnStart(m_Today);
            });
}

// Only the last extension is replaced: a history "studio.dat" gives "studio-piano.txt" in the same
// folder. Histories that share a folder therefore need different stems to keep separate plans.
std::filesystem::path TPlanPanel::SettingsPath(const std::filesystem::path& History)
{
    return History.parent_path() / PathFromText(PathText(History.stem()) + "-piano.txt");
}

// Starts from the defaults and lets each valid line override one of them. Unknown keys and lines
// without '=' are passed over, and when a key is repeated the last valid line wins.
TPlanPanel::TPlanSettings TPlanPanel::ReadSettings(const std::filesystem::path& Path)
{
    TPlanSettings settings;
    const TFileBytes file = ReadRegularFile(Path, 4096);
    std::istringstream lines(file.Bytes);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::size_t nEquals = line.find('=');
        if (nEquals == std::string::npos)
            continue;
        // Trimming also takes off the '\r' that getline leaves from a file with Windows line ends.
        // The key is not trimmed, so "esame =2027-06-15" is not recognised.
        const QString value = QString::fromStdString(line.substr(nEquals + 1)).trimmed();
        const std::string key = line.substr(0, nEquals);
        if (key == "esame")
        {
            // A day that does not exist, such as 2027-02-30, gives an invalid date and leaves the
            // setting as it was.
            const QDate date = QDate::fromString(value, Qt::ISODate);
            if (date.isValid())
                settings.ExamDate = date;
        }
        else if (key == "obiettivo")
        {
            // toInt returns 0 for text that is no number, hence the separate flag. "95" is taken;
            // "120" and "90 %" leave the target unchanged.
            bool bNumber = false;
            const int n = value.toInt(&bNumber);
            if (bNumber && n >= 50 && n <= 99)
                settings.nTargetPercent = n;
        }
    }
    return settings;
}

// With an exam on 15 June 2027 and a target of 90 the file reads "esame=2027-06-15" and
// "obiettivo=90", one to a line. No exam is stored as no "esame" line, which ReadSettings turns
// back into an empty date.
void TPlanPanel::WriteSettings(const std::filesystem::path& Path, const TPlanSettings& Settings)
{
    std::string text;
    if (Settings.ExamDate)
        text += "esame=" + Settings.ExamDate->toString(Qt::ISODate).toStdString() + "\n";
    text += "obiettivo=" + std::to_string(Settings.nTargetPercent) + "\n";
    WriteFileAtomically(Path, text);
}

// startOfDay() gives the first moment that exists on that day, even where a clock change skips
// midnight. An exam dated today thus lies in the past already, which Recompute reports as begun.
int64_t TPlanPanel::ExamMs(const QDate& Date)
{
    return Date.startOfDay().toMSecsSinceEpoch();
}

// Reads the clock once, so that the moment and the start of its day agree even when midnight
// passes during the call.
void TPlanPanel::Refresh(TStudyHistory* pHistory, const TReadyBank& Bank)
{
    const QDateTime now = QDateTime::currentDateTime();
    RefreshAt(pHistory, Bank, now.toMSecsSinceEpoch(), now.date().startOfDay().toMSecsSinceEpoch());
}

// Keeps the history's pointer without owning it: later edits of the date or target read and save
// through it, so it must stay valid until another call replaces it. Those edits also reuse the
// times given here, not the current clock.
void TPlanPanel::RefreshAt(TStudyHistory* pHistory, const TReadyBank& Bank, int64_t nNowMs, int64_t nDayStartMs)
{
    m_pHistory = pHistory;
    m_Bank = Bank;
    m_nNowMs = nNowMs;
    m_nDayStartMs = nDayStartMs;
    const TPlanSettings settings = pHistory ? ReadSettings(SettingsPath(pHistory->Path())) : TPlanSettings();
    const QDate today = QDateTime::fromMSecsSinceEpoch(nNowMs).date();
    m_bLoading = true;
    // The range comes before the date, because the field holds a date to its range. On 10 June the
    // minimum is 9 June, which reads "nessuna", and the first date that can be chosen is 10 June.
    EditExamDate->setMinimumDate(today.addDays(-1));
    EditExamDate->setMaximumDate(today.addYears(2));
    // A date gone by reads "nessuna": the candidate books the next one.
    EditExamDate->setDate(settings.ExamDate && *settings.ExamDate >= today ? *settings.ExamDate : today.addDays(-1));
    SpinTarget->setValue(settings.nTargetPercent);
    // The flag drops before the one Recompute that serves both fields.
    m_bLoading = false;
    Recompute();
}

void TPlanPanel::SaveSettings()
{
    // Without a history there is no file to write beside; the fields keep their values until the
    // next refresh restores the defaults.
    if (!m_pHistory)
        return;
    TPlanSettings settings;
    // The minimum date means no exam, so it is left out of the file. Recompute makes the same
    // test, and the two must agree.
    if (EditExamDate->date() > EditExamDate->minimumDate())
        settings.ExamDate = EditExamDate->date();
    settings.nTargetPercent = SpinTarget->value();
    try
    {
        WriteSettings(SettingsPath(m_pHistory->Path()), settings);
    }
    catch (const Exception& e)
    {
        // The plan still shows; only keeping the date failed, and the candidate is told.
        SetText(
            LabelToday,
            QStringLiteral("La data dell'esame non \u00E8 stata salvata: %1").arg(QString::fromStdString(e.Message())));
    }
}

// Sets the shown text and the accessible name together, so that a screen reader reads what the
// label shows; an empty text clears both.
void TPlanPanel::SetText(QLabel* pLabel, const QString& Text)
{
    pLabel->setText(Text);
    pLabel->setAccessibleName(Text);
}

// Ends in one of four ways: no exam date, an exam already begun, too few answers for a forecast,
// or the full plan. Today's list, the button and two labels are reset first, because the early
// returns would otherwise leave the last plan on show and ready to start.
void TPlanPanel::Recompute()
{
    m_Today.clear();
    ButtonToday->setEnabled(false);
    SetText(LabelPerDay, QString());
    SetText(LabelToday, QString());
    if (EditExamDate->date() <= EditExamDate->minimumDate())
    {
        SetText(LabelForecast, QStringLiteral("Scegli la data dell'esame: Brivola ti dice quanto sarai pronto quel "
                                              "giorno e quanto studiare fino ad allora."));
        return;
    }
    const QDate examDate = EditExamDate->date();
    const int64_t nExamMs = ExamMs(examDate);
    // The exam counts from the start of its day, so during the day itself this branch is taken;
    // tomorrow is the first date that gets a plan.
    if (nExamMs <= m_nNowMs)
    {
        SetText(LabelForecast, QStringLiteral("L'esame del %1 \u00E8 gi\u00E0 cominciato: scegli la prossima data.")
                                   .arg(examDate.toString(QStringLiteral("dd/MM/yyyy"))));
        return;
    }
    const std::vector<TStudyLine> lines = m_pHistory ? m_pHistory->Lines() : std::vector<TStudyLine>();
    const std::vector<TStudyQuiz> quizzes = m_pHistory ? m_pHistory->Quizzes() : std::vector<TStudyQuiz>();
    const TRecallEstimate estimate(m_Bank, lines, quizzes, m_nNowMs);
    const TStudyPlan plan(m_Bank, lines, estimate, m_nNowMs);
    // Answers already given today count towards today's share, so they are taken off the amounts
    // below.
    const int nDone = TStudyPlan::AnswersSince(m_Bank, lines, m_nDayStartMs, m_nNowMs);
    const double fTarget = SpinTarget->value() / 100.0;
    const std::optional<int> perDay = plan.PerDayFor(fTarget, nExamMs, nDone);
    // No value means that even the largest daily amount misses the target; the plan then asks for
    // that largest amount.
    const int nAmount = perDay.value_or(TStudyPlan::MAXPERDAY);
    const int nPace = static_cast<int>(std::lround(TStudyPlan::RecentPace(m_Bank, lines, m_nNowMs)));
    // The second argument is what is left of today's share, the third the full daily amount. At 40
    // a day with 15 done, 25 are left; at a pace of 20 with 25 done, 0 and not -5.
    const TPlanForecast atPace = plan.Forecast(nExamMs, std::max(0, nPace - nDone), nPace);
    const TPlanForecast atPlan = plan.Forecast(nExamMs, std::max(0, nAmount - nDone), nAmount);
    const TPassChance now = plan.PassToday();
    const std::optional<double> seconds = TStudyPlan::SecondsPerAnswer(m_Bank, lines);
    // Rounds up to whole minutes: 40 answers at 20 seconds are 13.3 minutes and read 14. Without a
    // measured time the text is empty and the sentence simply goes without it.
    auto minutes = [&](int nAnswers)
    {
        return seconds ? QStringLiteral(" (circa %1 minuti)").arg(static_cast<int>(std::ceil(nAnswers * *seconds / 60)))
                       : QString();
    };

    const int nLeft = std::max(0, nAmount - nDone);
    // INT64_MIN as the start counts the whole history up to now, not just today.
    if (TStudyPlan::AnswersSince(m_Bank, lines, INT64_MIN, m_nNowMs) < TProgressReport::MINANSWERS)
    {
        // Too little to go on for a forecast; today's plan makes a start.
        SetText(LabelForecast,
                QString::fromUtf8(TOOFEWANSWERSTEXT.data(), static_cast<qsizetype>(TOOFEWANSWERSTEXT.size())) +
                    QStringLiteral(" e una previsione per il giorno dell'esame."));
        // A bank smaller than the starting amount sets the limit: with 12 statements the start is
        // 12. With 30 to start and 10 done today, 20 are asked for.
        const int nStart = std::min<int>(STARTAMOUNT, static_cast<int>(m_Bank.Statements.size()));
        m_Today = plan.Today(nExamMs, std::max(0, nStart - nDone));
        SetText(LabelToday, m_Today.empty()
                                ? QStringLiteral("Il piano di oggi è fatto: %1 risposte date oggi.").arg(nDone)
                                : QStringLiteral("Piano di oggi: %1 domande per cominciare.").arg(m_Today.size()));
        ButtonToday->setEnabled(!m_Today.empty());
        return;
    }
    const QString days = atPlan.nDays == 1 ? QStringLiteral("1 giorno di studio")
                                           : QStringLiteral("%1 giorni di studio").arg(atPlan.nDays);
    // One arg() call fills all nine markers in a single pass, so a percent sign inside an inserted
    // text cannot be taken for a marker.
    SetText(LabelForecast,
            QStringLiteral("Esame il %1, tra %2 (oggi compreso). Probabilit\u00E0 di superarlo oggi: %3 (tra %4 e %5). "
                           "Il giorno dell'esame, al tuo ritmo di %6 al giorno: %7; col piano di %8 al giorno: %9.")
                .arg(examDate.toString(QStringLiteral("dd/MM/yyyy")), days, Percent(now.fPass), Percent(now.fLow),
                     Percent(now.fHigh), Answers(nPace), Range(atPace), Answers(nAmount), Range(atPlan)));
    // Zero and no value are different answers: zero means the target is reached without more
    // study, no value that it is out of reach. Hence the test of the optional before its number.
    if (perDay)
        SetText(LabelPerDay, *perDay == 0
                                 ? QStringLiteral("Al %1 ci arrivi anche senza studiare ancora.").arg(Percent(fTarget))
                                 : QStringLiteral("Per arrivare al %1: %2 al giorno%3.")
                                       .arg(Percent(fTarget), Answers(*perDay), minutes(*perDay)));
    else
        SetText(LabelPerDay,
                QStringLiteral("Il %1 non si raggiunge in %2, neanche con %3 risposte al giorno: il piano te ne "
                               "chiede il massimo.")
                    .arg(Percent(fTarget), days)
                    .arg(TStudyPlan::MAXPERDAY));
    m_Today = plan.Today(nExamMs, nLeft);
    // An empty list is either a share already done or a day that asks for nothing; nDone tells
    // which. Otherwise the label counts the list itself, not nLeft, so that its number is what the
    // button starts.
    if (m_Today.empty())
        SetText(LabelToday, nDone > 0
                                ? QStringLiteral("Il piano di oggi \u00E8 fatto: %1 risposte date oggi.").arg(nDone)
                                : QStringLiteral("Oggi il piano non chiede risposte."));
    else
        SetText(LabelToday,
                QStringLiteral("Piano di oggi: %1 domande%2.")
                        .arg(m_Today.size())
                        .arg(minutes(static_cast<int>(m_Today.size()))) +
                    (nDone > 0 ? QStringLiteral(" Risposte gi\u00E0 date oggi: %1.").arg(nDone) : QString()));
    ButtonToday->setEnabled(!m_Today.empty());
}
