// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TDlgSetup.h"

#include "TFormUtils.h"
#include "bank/TQuizRules.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

TDlgSetup* DlgSetup = nullptr;

namespace
{

constexpr int CLIENTWIDTH = 504;
// Today's exam's frame, below the quiz parameters' frame.
constexpr int TODAYSEXAMTOP = 222;
constexpr int TODAYSEXAMHEIGHT = 80;
// The reading block sits below today's exam; moving it down moves all of it.
constexpr int READINGTOP = TODAYSEXAMTOP + TODAYSEXAMHEIGHT + 10;
constexpr int READINGHEIGHT = 76;
constexpr int PROGRESSTOP = READINGTOP + READINGHEIGHT + 10;
constexpr int PROGRESSHEIGHT = 52;
constexpr int CLIENTHEIGHT = PROGRESSTOP + PROGRESSHEIGHT + 8;
constexpr int MINQUIZCOUNT = 10;
constexpr int INITIALQUIZCOUNT = 20;
// The minutes an exam may give, in one place: the field's validation, its reading and its caption.
constexpr int MINEXAMMINUTES = 1;

int ExamMinutesOf(const QString& Text) // throws EConvertError
{
    return std::clamp(StrToInt(Text), MINEXAMMINUTES, TQuizRules::MAXEXAMMINUTES);
}

/// Widens a caption's control where this system's font draws the text wider than the layout allows,
/// so that no caption is clipped; the place and the height stay as laid out.
void FitCaption(QWidget* pControl)
{
    pControl->resize(std::max(pControl->width(), pControl->sizeHint().width()), pControl->height());
}

bool IsWholeNumber(const QString& Text)
{
    try
    {
        StrToInt(Text);
        return true;
    }
    catch (const Exception&)
    {
        return false;
    }
}

} // namespace

TDlgSetup::TDlgSetup(QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DlgSetup"));
    setAccessibleName(QStringLiteral("Impostazione delle preferenze"));
    // The free Tahoma draws a little wider than the one these places were measured with: a fifth of a
    // pixel less between letters brings the captions back into their places, before their fields.
    QFont font = AppFont(11);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    setFont(font);
    setFixedSize(CLIENTWIDTH, CLIENTHEIGHT);

    // The frame first, so that it lies beneath the controls it surrounds.
    Bevel1 = TFormUtils::Place(new QFrame(this), "Bevel1", QStringLiteral("Parametri del quiz"), 8, 14, 399, 200);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);

    LabelTopic = TFormUtils::Place(new QLabel(QStringLiteral("Argomenti :"), this), "LabelTopic",
                                   QStringLiteral("Argomenti"), 34, 25, 56, 13);

    ComboBoxTopicId = TFormUtils::Place(new QComboBox(this), "ComboBoxTopicId",
                                        QStringLiteral("Argomenti delle domande"), 30, 41, 349, 21);
    ComboBoxTopicId->setEditable(false);
    ComboBoxTopicId->setMaxVisibleItems(16);

    CheckBoxIndexFromFile = TFormUtils::Place(
        new QCheckBox(QStringLiteral("Carica da file gli indici delle domande :"), this), "CheckBoxIndexFromFile",
        QStringLiteral("Carica da file gli indici delle domande"), 34, 72, 209, 17);

    EditIndexFile = TFormUtils::Place(new QLineEdit(this), "EditIndexFile",
                                      QStringLiteral("File degli indici delle domande"), 30, 90, 349, 21);

    // A speed button takes no keyboard focus: the path can be typed into the field instead.
    SpeedButtonFileOpen = TFormUtils::Place(new QToolButton(this), "SpeedButtonFileOpen",
                                            QStringLiteral("Sceglie il file degli indici"), 379, 90, 23, 22);
    SpeedButtonFileOpen->setText(QStringLiteral("..."));
    SpeedButtonFileOpen->setFocusPolicy(Qt::NoFocus);

    LabelQuizCount =
        TFormUtils::Place(new QLabel(QStringLiteral("Numero di domande per quiz :"), this), "LabelQuizCount",
                          QStringLiteral("Numero di domande per quiz"), 34, 125, 143, 13);
    EditQuizCount = TFormUtils::Place(new QLineEdit(this), "EditQuizCount",
                                      QStringLiteral("Numero di domande per quiz"), 181, 122, 48, 21);
    LabelQuizThreshold = TFormUtils::Place(new QLabel(QStringLiteral("Soglia d'errore :"), this), "LabelQuizThreshold",
                                           QStringLiteral("Soglia d'errore"), 241, 125, 76, 13);
    EditQuizThreshold = TFormUtils::Place(new QLineEdit(this), "EditQuizThreshold",
                                          QStringLiteral("Soglia d'errore in percento"), 319, 122, 48, 21);
    LabelPercent = TFormUtils::Place(new QLabel(QStringLiteral("%"), this), "LabelPercent", QStringLiteral("Percento"),
                                     368, 125, 11, 13);

    CheckBoxCorrectInstantly =
        TFormUtils::Place(new QCheckBox(QStringLiteral("&Corregge Subito"), this), "CheckBoxCorrectInstantly",
                          QStringLiteral("Corregge subito"), 34, 156, 123, 17);
    CheckBoxAutoScroll = TFormUtils::Place(new QCheckBox(QStringLiteral("&Autoscorrimento"), this),
                                           "CheckBoxAutoScroll", QStringLiteral("Autoscorrimento"), 146, 156, 97, 17);
    // It says what it draws on its own line, so that nobody takes the drill for the ministry's exam.
    CheckBoxExamSimulation = TFormUtils::Place(
        new QCheckBox(QStringLiteral("&Simulazione d'Esame (20 domande dagli argomenti 1\u20137)"), this),
        "CheckBoxExamSimulation", QStringLiteral("Simulazione d'esame, 20 domande dagli argomenti 1\u20137"), 34, 176,
        340, 17);
    CheckBoxExamSimulation->setEnabled(false);
    LabelMinistryExam = TFormUtils::Place(
        new QLabel(QStringLiteral("L'esame del ministero \u00E8 \u00ABEsame di oggi\u00BB, qui sotto."), this),
        "LabelMinistryExam", QStringLiteral("L'esame del ministero \u00E8 Esame di oggi"), 34, 195, 365, 15);
    LabelMinistryExam->hide();

    // Not a default button: Enter in a number field validates the count and must not close the dialog.
    ButtonOk = TFormUtils::Place(new QPushButton(QStringLiteral("&Ok"), this), "ButtonOk", QStringLiteral("Ok"), 413,
                                 29, 75, 25);
    ButtonOk->setAutoDefault(false);
    ButtonOk->setDefault(false);
    ButtonCancel = TFormUtils::Place(new QPushButton(QStringLiteral("Annulla"), this), "ButtonCancel",
                                     QStringLiteral("Annulla"), 413, 60, 75, 25);
    ButtonCancel->setAutoDefault(false);
    ButtonCancel->setDefault(false);

    for (QWidget* pCaption :
         {static_cast<QWidget*>(LabelTopic), static_cast<QWidget*>(LabelQuizCount),
          static_cast<QWidget*>(LabelQuizThreshold), static_cast<QWidget*>(LabelPercent),
          static_cast<QWidget*>(CheckBoxIndexFromFile), static_cast<QWidget*>(CheckBoxCorrectInstantly),
          static_cast<QWidget*>(CheckBoxAutoScroll), static_cast<QWidget*>(CheckBoxExamSimulation)})
        FitCaption(pCaption);

    OpenDialog.Filter = QStringLiteral("Database Indices|*.txt");
    OpenDialog.DefaultExt = QStringLiteral("*.txt");

    BuildTodaysExam();
    BuildReadingControls(READINGTOP);
    BuildProgressControls(PROGRESSTOP);

    // The first control in the tab order has the focus when the dialog first opens.
    ApplyTabOrder().front()->setFocus();

    EditQuizCount->installEventFilter(this);
    EditQuizThreshold->installEventFilter(this);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { ButtonOkClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { reject(); }); });
    connect(SpeedButtonFileOpen, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { SpeedButtonFileOpenClick(); }); });
    // The mode rules follow the tick state however it changes, also when the program sets it.
    connect(CheckBoxExamSimulation, &QCheckBox::toggled, this,
            [this] { RunGuarded([this] { CheckBoxExamSimulationClick(); }); });
    connect(CheckBoxIndexFromFile, &QCheckBox::toggled, this,
            [this] { RunGuarded([this] { CheckBoxIndexFromFileClick(); }); });
    connect(ComboBoxTopicId, &QComboBox::currentIndexChanged, this, [this] { ComboBoxTopicIdChange(); });

    FormCreate();
}

void TDlgSetup::BuildTodaysExam()
{
    Bevel2 = TFormUtils::Place(new QFrame(this), "Bevel2", QStringLiteral("Esame di oggi"), 8, TODAYSEXAMTOP, 399,
                               TODAYSEXAMHEIGHT);
    Bevel2->setFrameShape(QFrame::Box);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->lower();
    CheckBoxTodaysExam = TFormUtils::Place(
        new QCheckBox(QStringLiteral("Esame di oggi (30 affermazioni, 20 minuti, al massimo 3 errori)"), this),
        "CheckBoxTodaysExam", QStringLiteral("Esame di oggi"), 34, TODAYSEXAMTOP + 10, 340, 17);
    FitCaption(CheckBoxTodaysExam);
    LabelExamMinutes =
        TFormUtils::Place(new QLabel(QStringLiteral("Minuti a disposizione :"), this), "LabelExamMinutes",
                          QStringLiteral("Minuti a disposizione"), 34, TODAYSEXAMTOP + 35, 143, 13);
    EditExamMinutes =
        TFormUtils::Place(new QLineEdit(this), "EditExamMinutes",
                          QStringLiteral("Minuti a disposizione per l'esame di oggi"), 181, TODAYSEXAMTOP + 32, 48, 21);
    LabelExamMinutes->setBuddy(EditExamMinutes);
    EditExamMinutes->setText(QString::number(TQuizRules::TODAYSEXAMMINUTES));
    // The minutes count only for today's exam.
    LabelExamMinutes->setEnabled(false);
    EditExamMinutes->setEnabled(false);
    EditExamMinutes->installEventFilter(this);
    // A candidate with a specific learning disorder has 40 minutes and the statements read aloud: one
    // tick sets both, and each can still be changed on its own.
    CheckBoxDsa = TFormUtils::Place(new QCheckBox(QStringLiteral("Candidato con &DSA"), this), "CheckBoxDsa",
                                    QStringLiteral("Candidato con DSA, 40 minuti e la lettura di ogni domanda"), 245,
                                    TODAYSEXAMTOP + 34, 140, 17);
    FitCaption(CheckBoxDsa);
    connect(CheckBoxDsa, &QCheckBox::toggled, this, [this](bool bOn) { RunGuarded([this, bOn] { DsaClick(bOn); }); });
    connect(CheckBoxTodaysExam, &QCheckBox::toggled, this,
            [this] { RunGuarded([this] { CheckBoxTodaysExamClick(); }); });
    // Review shares the frame: another way of composing from the whole bank.
    CheckBoxReview = TFormUtils::Place(
        new QCheckBox(QStringLiteral("Ripasso (le affermazioni da ripassare oggi)"), this), "CheckBoxReview",
        QStringLiteral("Ripasso, le affermazioni da ripassare oggi"), 34, TODAYSEXAMTOP + 58, 340, 17);
    FitCaption(CheckBoxReview);
    connect(CheckBoxReview, &QCheckBox::toggled, this, [this] { RunGuarded([this] { CheckBoxReviewClick(); }); });
    connect(EditExamMinutes, &QLineEdit::textChanged, this,
            [this]
            {
                UpdateTodaysExamCaption();
                UpdateDsa();
            });
}

void TDlgSetup::DsaClick(bool bOn)
{
    if (m_bSettingDsa)
        return;
    m_bSettingDsa = true;
    EditExamMinutes->setText(QString::number(bOn ? TQuizRules::TODAYSEXAMDSAMINUTES : TQuizRules::TODAYSEXAMMINUTES));
    CheckBoxReadOnArrival->setChecked(bOn);
    m_bSettingDsa = false;
}

void TDlgSetup::UpdateDsa()
{
    if (m_bSettingDsa || !CheckBoxDsa || !CheckBoxReadOnArrival)
        return;
    // Ticked while both hold, so that it never claims what the fields no longer say.
    const bool bBoth = EditExamMinutes->text().trimmed() == QString::number(TQuizRules::TODAYSEXAMDSAMINUTES) &&
                       CheckBoxReadOnArrival->isChecked();
    m_bSettingDsa = true;
    CheckBoxDsa->setChecked(bBoth);
    m_bSettingDsa = false;
}

void TDlgSetup::SetTrueFalseBank(bool bTrueFalse)
{
    LabelMinistryExam->setVisible(bTrueFalse);
}

void TDlgSetup::UpdateTodaysExamCaption()
{
    int nMinutes = 0;
    try
    {
        nMinutes = ExamMinutesOf(EditExamMinutes->text());
    }
    catch (const Exception&)
    {
        return; // no number yet: the line keeps the last one
    }
    const QString caption = QStringLiteral("Esame di oggi (%1 affermazioni, %2 %3, al massimo %4 errori)")
                                .arg(TQuizRules::TODAYSEXAMSIZE)
                                .arg(nMinutes)
                                .arg(nMinutes == 1 ? QStringLiteral("minuto") : QStringLiteral("minuti"))
                                .arg(TQuizRules::TODAYSEXAMMAXERRORS);
    CheckBoxTodaysExam->setText(caption);
    // A screen reader hears what the eye reads, minutes included.
    CheckBoxTodaysExam->setAccessibleName(
        QString(caption).replace(QStringLiteral(" ("), QStringLiteral(", ")).remove(QLatin1Char(')')));
    FitCaption(CheckBoxTodaysExam);
}

void TDlgSetup::BuildReadingControls(int nTop)
{
    GroupBoxReading = TFormUtils::Place(new QGroupBox(QStringLiteral("Lettura ad alta voce"), this), "GroupBoxReading",
                                        QStringLiteral("Lettura ad alta voce"), 8, nTop, 399, READINGHEIGHT);
    LabelSpeechRate = TFormUtils::Place(new QLabel(QStringLiteral("Velocit\u00E0 :"), this), "LabelSpeechRate",
                                        QStringLiteral("Velocit\u00E0 di lettura"), 34, nTop + 25, 52, 13);
    ComboBoxSpeechRate = TFormUtils::Place(new QComboBox(this), "ComboBoxSpeechRate",
                                           QStringLiteral("Velocit\u00E0 di lettura"), 90, nTop + 21, 120, 21);
    ComboBoxSpeechRate->addItem(QStringLiteral("Lenta"), static_cast<int>(TSpeechRate::Slow));
    ComboBoxSpeechRate->addItem(QStringLiteral("Normale"), static_cast<int>(TSpeechRate::Normal));
    ComboBoxSpeechRate->addItem(QStringLiteral("Veloce"), static_cast<int>(TSpeechRate::Fast));
    ComboBoxSpeechRate->setCurrentIndex(1);
    CheckBoxReadOnArrival = TFormUtils::Place(
        new QCheckBox(QStringLiteral("&Leggi ogni domanda quando arriva"), this), "CheckBoxReadOnArrival",
        QStringLiteral("Leggi ogni domanda quando arriva"), 34, nTop + 50, 240, 17);
    for (QWidget* pCaption : {static_cast<QWidget*>(LabelSpeechRate), static_cast<QWidget*>(CheckBoxReadOnArrival)})
        FitCaption(pCaption);
    connect(CheckBoxReadOnArrival, &QCheckBox::toggled, this, [this] { UpdateDsa(); });
}

void TDlgSetup::BuildProgressControls(int nTop)
{
    GroupBoxProgress = TFormUtils::Place(new QGroupBox(QStringLiteral("Progressi"), this), "GroupBoxProgress",
                                         QStringLiteral("Progressi"), 8, nTop, 399, PROGRESSHEIGHT);
    CheckBoxRemember =
        TFormUtils::Place(new QCheckBox(QStringLiteral("&Ricorda i miei progressi"), this), "CheckBoxRemember",
                          QStringLiteral("Ricorda i miei progressi"), 34, nTop + 24, 170, 17);
    CheckBoxRemember->setChecked(true);
    FitCaption(CheckBoxRemember);
    ButtonClearProgress =
        TFormUtils::Place(new QPushButton(QStringLiteral("Cancella i progressi\u2026"), this), "ButtonClearProgress",
                          QStringLiteral("Cancella i progressi"), 226, nTop + 20, 150, 25);
    ButtonClearProgress->setAutoDefault(false);
}

TSpeechRate TDlgSetup::GetSpeechRate() const
{
    return static_cast<TSpeechRate>(ComboBoxSpeechRate->currentData().toInt());
}

bool TDlgSetup::IsReadOnArrival() const
{
    return CheckBoxReadOnArrival->isChecked();
}

void TDlgSetup::FormCreate()
{
    m_IndexFileName.clear();
    m_nMaxQuizCount = INITIALQUIZCOUNT;
    setWindowTitle(QStringLiteral("Brivola :  Impostazione delle preferenze"));
    EditQuizCount->setText(QString::number(INITIALQUIZCOUNT));
    EditQuizThreshold->setText(QStringLiteral("15"));
    CheckBoxAutoScroll->setChecked(false);
    CheckBoxExamSimulation->setChecked(false);
    CheckBoxCorrectInstantly->setChecked(false);
}

std::vector<QWidget*> TDlgSetup::ApplyTabOrder()
{
    // Tab reads the parameters as the eye does, so a check box comes before the field it enables,
    // and ends on the button that closes the dialog. Built from the places, so that a control added
    // to the dialog takes its turn by where it stands.
    std::vector<QWidget*> order = TFormUtils::ReadingOrder(this);
    std::erase(order, static_cast<QWidget*>(ButtonOk));
    std::erase(order, static_cast<QWidget*>(ButtonCancel));
    order.push_back(ButtonOk);
    order.push_back(ButtonCancel);
    TFormUtils::SetTabChain(order);
    return order;
}

void TDlgSetup::showEvent(QShowEvent* pEvent)
{
    ApplyTabOrder();
    m_Opened = Values();
    // Centred on the screen, not over the owner, each time the dialog opens.
    TFormUtils::CenterOnScreen(this);
    QDialog::showEvent(pEvent);
}

void TDlgSetup::ResetSettings()
{
    m_nMaxQuizCount = INITIALQUIZCOUNT;
    EditQuizCount->setText(QString::number(INITIALQUIZCOUNT));
    ComboBoxTopicId->clear();
    m_nTopicKept.reset();
    // Clearing a ticked mode box runs its rule, which enables the quiz controls again.
    CheckBoxIndexFromFile->setChecked(false);
    CheckBoxCorrectInstantly->setChecked(false);
    CheckBoxAutoScroll->setChecked(false);
    CheckBoxExamSimulation->setChecked(false);
    CheckBoxTodaysExam->setChecked(false);
    CheckBoxReview->setChecked(false);
}

void TDlgSetup::SetTopics(const QStringList& Names, const TVecInt& Counts)
{
    ComboBoxTopicId->addItem(QStringLiteral("Domande su tutti gli argomenti, selezione casuale."), -2);
    ComboBoxTopicId->addItem(QStringLiteral("Domande su tutti gli argomenti, selezione sequenziale."), -1);
    ComboBoxTopicId->addItem(QStringLiteral("Solo le domande con figura, selezione casuale."), -4);
    ComboBoxTopicId->addItem(QStringLiteral("Solo le domande con figura, selezione sequenziale."), -3);
    ComboBoxTopicId->setCurrentIndex(0);
    for (int i = 0; i < Names.size() && i < static_cast<int>(Counts.size()); ++i)
        ComboBoxTopicId->addItem(QStringLiteral("%1 [%2 domande]").arg(Names[i]).arg(Counts[i]), i + 1);
}

void TDlgSetup::EnableQuizControls(bool bEnable)
{
    for (QWidget* pControl : {static_cast<QWidget*>(ComboBoxTopicId), static_cast<QWidget*>(EditQuizCount),
                              static_cast<QWidget*>(EditQuizThreshold), static_cast<QWidget*>(LabelTopic),
                              static_cast<QWidget*>(LabelQuizCount), static_cast<QWidget*>(LabelQuizThreshold),
                              static_cast<QWidget*>(LabelPercent), static_cast<QWidget*>(CheckBoxCorrectInstantly),
                              static_cast<QWidget*>(CheckBoxIndexFromFile), static_cast<QWidget*>(EditIndexFile),
                              static_cast<QWidget*>(SpeedButtonFileOpen)})
    {
        // The topic chosen is kept while a mode sets it aside, and given back when it is left.
        if (pControl == ComboBoxTopicId && !bEnable && ComboBoxTopicId->isEnabled() && ComboBoxTopicId->count() > 0)
            m_nTopicKept = GetTopicSelector();
        pControl->setEnabled(bEnable);
    }
    // The exam-simulation box stays usable so that its mode can always be left.
    CheckBoxExamSimulation->setEnabled(true);
    if (!bEnable)
        ComboBoxTopicId->setCurrentIndex(0);
    else if (m_nTopicKept)
    {
        const int nIndex = ComboBoxTopicId->findData(*m_nTopicKept);
        m_nTopicKept.reset();
        if (nIndex >= 0)
            ComboBoxTopicId->setCurrentIndex(nIndex);
    }
}

void TDlgSetup::SetMaxQuizCount(int nCount)
{
    m_nMaxQuizCount = nCount;
}

int TDlgSetup::GetQuizCount() const
{
    return StrToInt(EditQuizCount->text());
}

int TDlgSetup::GetTopicSelector() const
{
    if (ComboBoxTopicId->count() == 0)
        return 0;
    return ComboBoxTopicId->currentData().toInt();
}

bool TDlgSetup::IsExamSimulation() const
{
    return CheckBoxExamSimulation->isChecked();
}

bool TDlgSetup::IsIndexFromFile() const
{
    return CheckBoxIndexFromFile->isChecked() && !EditIndexFile->text().isEmpty();
}

bool TDlgSetup::IsCorrectInstantly() const
{
    return CheckBoxCorrectInstantly->isChecked();
}

bool TDlgSetup::IsAutoScroll() const
{
    return CheckBoxAutoScroll->isChecked();
}

long double TDlgSetup::GetPassPercent() const
{
    return 100.0L - StrToFloat(EditQuizThreshold->text());
}

TDecimal TDlgSetup::GetErrorThreshold() const
{
    return StrToDecimal(EditQuizThreshold->text());
}

void TDlgSetup::ValidateQuizCount()
{
    ValidateNumberField(EditQuizCount, QStringLiteral("Numero di domande per quiz"), MINQUIZCOUNT, m_nMaxQuizCount);
}

void TDlgSetup::ValidateExamMinutes()
{
    ValidateNumberField(EditExamMinutes, QStringLiteral("Minuti a disposizione"), MINEXAMMINUTES,
                        TQuizRules::MAXEXAMMINUTES);
}

bool TDlgSetup::IsTodaysExam() const
{
    return CheckBoxTodaysExam->isChecked();
}

bool TDlgSetup::IsReview() const
{
    return CheckBoxReview->isChecked();
}

int TDlgSetup::GetExamMinutes() const
{
    // Typed and closed without OK, the field may hold anything: no exam lasts no time, nor days.
    return ExamMinutesOf(EditExamMinutes->text());
}

bool TDlgSetup::ValidateNumberField(QLineEdit* pEdit, const QString& Caption, int nMin, int nMax)
{
    try
    {
        const int n = StrToInt(pEdit->text());
        if (n < nMin)
            pEdit->setText(QString::number(nMin));
        if (n > nMax)
            pEdit->setText(QString::number(nMax));
        return true;
    }
    catch (const Exception& e)
    {
        // The field keeps what was typed; the candidate reads why in the box, and what would do.
        TMessageBoxRequest request;
        request.Title = QStringLiteral("Error: ");
        request.Text = QStringLiteral("%1: %2. Scrivere un numero intero").arg(Caption, ExceptionText(e)) +
                       (nMin <= nMax ? QStringLiteral(" da %1 a %2.").arg(nMin).arg(nMax) : QStringLiteral("."));
        request.Icon = TMsgIcon::Error;
        request.bTopmost = true;
        ShowMessageBox(request);
        return false;
    }
}

bool TDlgSetup::AcceptNumberField(QLineEdit* pEdit, const QString& Caption, int nMin, int nMax, int nDefault)
{
    if (!pEdit->isEnabled())
    {
        if (!IsWholeNumber(pEdit->text()))
            pEdit->setText(QString::number(nDefault));
        return true;
    }
    if (ValidateNumberField(pEdit, Caption, nMin, nMax))
        return true;
    pEdit->setFocus(Qt::OtherFocusReason);
    pEdit->selectAll();
    return false;
}

void TDlgSetup::ButtonOkClick()
{
    if (!AcceptNumberField(EditQuizCount, QStringLiteral("Numero di domande per quiz"), MINQUIZCOUNT, m_nMaxQuizCount,
                           INITIALQUIZCOUNT) ||
        !AcceptNumberField(EditExamMinutes, QStringLiteral("Minuti a disposizione"), MINEXAMMINUTES,
                           TQuizRules::MAXEXAMMINUTES, TQuizRules::TODAYSEXAMMINUTES))
        return;
    accept();
    Q_EMIT SettingsAccepted(Values());
}

void TDlgSetup::reject()
{
    SetValues(m_Opened);
    QDialog::reject();
}

TQuizMode TDlgSetup::GetMode() const
{
    for (const auto& [mode, pBox] : ModeBoxes())
        if (pBox->isChecked())
            return mode;
    return TQuizMode::Topics;
}

TSetupValues TDlgSetup::Values() const
{
    TSetupValues v;
    v.Mode = GetMode();
    v.nTopicSelector = ComboBoxTopicId->count() > 0 ? GetTopicSelector() : -2;
    v.IndexFile = EditIndexFile->text();
    // A field that holds no whole number (only while it is being typed in) reads as its default.
    const auto number = [](const QLineEdit* pEdit, int nDefault)
    { return IsWholeNumber(pEdit->text()) ? StrToInt(pEdit->text()) : nDefault; };
    v.nQuizCount = number(EditQuizCount, INITIALQUIZCOUNT);
    v.Threshold = EditQuizThreshold->text();
    v.bCorrectInstantly = CheckBoxCorrectInstantly->isChecked();
    v.bAutoScroll = CheckBoxAutoScroll->isChecked();
    v.nExamMinutes = number(EditExamMinutes, TQuizRules::TODAYSEXAMMINUTES);
    v.nSpeechRate = static_cast<int>(GetSpeechRate());
    v.bReadOnArrival = CheckBoxReadOnArrival->isChecked();
    v.bRemember = CheckBoxRemember->isChecked();
    return v;
}

void TDlgSetup::SetValues(const TSetupValues& v)
{
    // The way of composing first, since taking one sets the count and the boxes its way; then what
    // the candidate typed and ticked. A simulation the bank cannot hold (no topics, which disables
    // its box; the index-file mode disables it too) is not taken.
    const bool bSimulationAllowed = CheckBoxExamSimulation->isEnabled() || GetMode() == TQuizMode::IndexFile;
    QCheckBox* pWanted = nullptr;
    for (const auto& [mode, pBox] : ModeBoxes())
        if (mode == v.Mode && (pBox != CheckBoxExamSimulation || bSimulationAllowed))
            pWanted = pBox;
    if (pWanted)
        pWanted->setChecked(true);
    else
        for (const auto& [mode, pBox] : ModeBoxes())
            pBox->setChecked(false);
    const int nTopic = ComboBoxTopicId->findData(v.nTopicSelector);
    if (nTopic >= 0)
        ComboBoxTopicId->setCurrentIndex(nTopic);
    EditIndexFile->setText(v.IndexFile);
    m_IndexFileName = v.IndexFile;
    EditQuizCount->setText(QString::number(v.nQuizCount));
    EditQuizThreshold->setText(v.Threshold);
    CheckBoxCorrectInstantly->setChecked(v.bCorrectInstantly);
    CheckBoxAutoScroll->setChecked(v.bAutoScroll);
    EditExamMinutes->setText(QString::number(v.nExamMinutes));
    const int nRate = ComboBoxSpeechRate->findData(v.nSpeechRate);
    if (nRate >= 0)
        ComboBoxSpeechRate->setCurrentIndex(nRate);
    CheckBoxReadOnArrival->setChecked(v.bReadOnArrival);
    CheckBoxRemember->setChecked(v.bRemember);
}

void TDlgSetup::EditQuizCountKeyDown(QKeyEvent* pEvent)
{
    if (!TFormUtils::IsEnterKey(pEvent))
        return;
    ValidateQuizCount();
    pEvent->accept();
}

std::vector<std::pair<TQuizMode, QCheckBox*>> TDlgSetup::ModeBoxes() const
{
    return {{TQuizMode::IndexFile, CheckBoxIndexFromFile},
            {TQuizMode::ExamSimulation, CheckBoxExamSimulation},
            {TQuizMode::TodaysExam, CheckBoxTodaysExam},
            {TQuizMode::Review, CheckBoxReview}};
}

void TDlgSetup::ModeBoxToggled(QCheckBox* pBox)
{
    if (m_bChangingMode)
        return;
    if (pBox->isChecked())
    {
        // One way at a time: the others are left first, quietly, and the controls follow once.
        m_bChangingMode = true;
        for (const auto& [mode, pOther] : ModeBoxes())
            if (pOther != pBox)
                pOther->setChecked(false);
        m_bChangingMode = false;
    }
    ApplyMode();
}

void TDlgSetup::ApplyMode()
{
    const TQuizMode mode = GetMode();
    EnableQuizControls(mode == TQuizMode::Topics);
    // What each way reads beyond the boxes that choose it, and the index file's controls, which stay
    // one click away (ticking them leaves the mode).
    const std::vector<QWidget*> indexFile = {CheckBoxIndexFromFile, EditIndexFile, SpeedButtonFileOpen};
    std::vector<QWidget*> used;
    switch (mode)
    {
    case TQuizMode::Topics:
    case TQuizMode::ExamSimulation: break;
    case TQuizMode::IndexFile:
        // The topic, the count and the simulation do not count; "Corregge Subito" does.
        CheckBoxExamSimulation->setEnabled(false);
        used = {CheckBoxCorrectInstantly};
        break;
    case TQuizMode::TodaysExam:
        // The exam draws its own questions and passes by its own rule: count, topic and threshold do
        // not count, nor does "Corregge Subito", which the exam ignores until its end.
        break;
    case TQuizMode::Review:
        // From the whole bank: the topic does not count; the count, the threshold and "Corregge
        // Subito" do, as in any quiz.
        used = {LabelQuizCount,    EditQuizCount, LabelQuizThreshold,
                EditQuizThreshold, LabelPercent,  CheckBoxCorrectInstantly};
        break;
    }
    if (mode != TQuizMode::Topics && mode != TQuizMode::ExamSimulation)
        used.insert(used.end(), indexFile.begin(), indexFile.end());
    for (QWidget* pControl : used)
        pControl->setEnabled(true);
    LabelExamMinutes->setEnabled(mode == TQuizMode::TodaysExam);
    EditExamMinutes->setEnabled(mode == TQuizMode::TodaysExam);
}

void TDlgSetup::CheckBoxExamSimulationClick()
{
    ModeBoxToggled(CheckBoxExamSimulation);
    if (CheckBoxExamSimulation->isChecked() && !m_bChangingMode)
    {
        EditQuizCount->setText(QString::number(MINQUIZCOUNT));
        EditQuizThreshold->setText(QStringLiteral("15"));
        CheckBoxCorrectInstantly->setChecked(false);
    }
}

void TDlgSetup::CheckBoxIndexFromFileClick()
{
    ModeBoxToggled(CheckBoxIndexFromFile);
}

void TDlgSetup::CheckBoxTodaysExamClick()
{
    ModeBoxToggled(CheckBoxTodaysExam);
}

void TDlgSetup::CheckBoxReviewClick()
{
    ModeBoxToggled(CheckBoxReview);
}

void TDlgSetup::SpeedButtonFileOpenClick()
{
    const std::optional<QString> fileName = PromptForFileName(OpenDialog);
    if (!fileName)
        return;
    m_IndexFileName = *fileName;
    EditIndexFile->setText(m_IndexFileName);
}

void TDlgSetup::ComboBoxTopicIdChange()
{
    // The selection is read when a quiz is composed; nothing to do when it changes.
}

bool TDlgSetup::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress && pWatched == EditExamMinutes &&
        TFormUtils::IsEnterKey(static_cast<QKeyEvent*>(pEvent)))
    {
        RunGuarded([this] { ValidateExamMinutes(); });
        return true;
    }
    if (pEvent->type() == QEvent::KeyPress && (pWatched == EditQuizCount || pWatched == EditQuizThreshold))
    {
        auto* pKeyEvent = static_cast<QKeyEvent*>(pEvent);
        if (TFormUtils::IsEnterKey(pKeyEvent))
        {
            // Consumed here, so that the edit and the dialog never see it.
            RunGuarded([this, pKeyEvent] { EditQuizCountKeyDown(pKeyEvent); });
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
