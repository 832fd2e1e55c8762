#include "TFormMain.h"

#include "TDlgAbout.h"
#include "TDlgSetup.h"
#include "TFormDBRecord.h"
#include "TFormDBSearch.h"
#include "TFormDebug.h"
#include "TFormHelp.h"
#include "TFormTopicResults.h"
#include "TFormUtils.h"
#include "TLoadProgress.h"
#include "bank/TDataBanker.h"
#include "bank/TTopicResults.h"
#include "bank/Utils.h"
#include "platform/core/Assert.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

TFormMain* FormMain = nullptr;

namespace
{

constexpr int CARDWIDTH = 850;
constexpr int CARDHEIGHT = 270;
constexpr int CARDSTEP = 294;
constexpr int CARDTOP = 24;

const char* ErrorMessage(int nErrorCode)
{
    switch (nErrorCode)
    {
    case 100: return "Formato di database non valido";
    case 110: return "Il database e' vuoto";
    case 120: return "La selezione delle domande e` vuota";
    case 130: return "La lista degli errori e` vuota";
    default: return "";
    }
}

} // namespace

TFormMain::TFormMain() : QMainWindow(nullptr)
{
    setObjectName(QStringLiteral("FormMain"));
    setAccessibleName(QStringLiteral("Brivola"));
    setFont(AppFont(11));
    BuildLayout();
    BuildMenus();
    FormCreate();
}

TFormMain::~TFormMain()
{
    Timer->stop();
    FreeQuizItems();
    if (DataBanker == m_pOwnedBank.get())
        DataBanker = nullptr;
    if (FormDBSearch && FormDBSearch->parent() == this)
        FormDBSearch = nullptr;
    if (DlgSetup && DlgSetup->parent() == this)
        DlgSetup = nullptr;
    if (DlgAbout && DlgAbout->parent() == this)
        DlgAbout = nullptr;
    for (TFormDebug*& pDebug : FormDebug)
        if (pDebug && pDebug->parent() == this)
            pDebug = nullptr;
    if (FormMain == this)
        FormMain = nullptr;
}

QToolButton* TFormMain::MakeSpeedButton(QWidget* pParent, const QString& Name, const QString& Hint,
                                        const QString& Glyph, int nLeft, int nTop)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(Name);
    pButton->setAccessibleName(Hint);
    pButton->setToolTip(Hint);
    pButton->setGeometry(nLeft, nTop, 48, 48);
    pButton->setAutoRaise(true);
    pButton->setIconSize(QSize(40, 40));
    QIcon icon(Glyph);
    // A drawn greyed glyph reads better than Qt's own dimming of the coloured one.
    const QString disabled = QString(Glyph).replace(QStringLiteral(".png"), QStringLiteral("-disabled.png"));
    if (QFileInfo::exists(disabled))
        icon.addFile(disabled, QSize(), QIcon::Disabled);
    if (!icon.isNull())
        pButton->setIcon(icon);
    else
        pButton->setText(Hint.left(1));
    return pButton;
}

void TFormMain::BuildLayout()
{
    auto* pCentral = new QWidget(this);
    pCentral->setObjectName(QStringLiteral("Central"));
    setCentralWidget(pCentral);
    auto* pColumn = new QVBoxLayout(pCentral);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setSpacing(0);

    PanelTop = TFormUtils::MakePanel(pCentral, QStringLiteral("PanelTop"), QStringLiteral("Barra dei comandi"));
    PanelTop->setFixedHeight(64);
    pColumn->addWidget(PanelTop);
    SpeedButtonExit = MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonExit"), QStringLiteral("Esce"),
                                      QStringLiteral(":/glyphs/exit.png"), 16, 10);
    SpeedButtonOpenDB =
        MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonOpenDB"), QStringLiteral("Apre il Database"),
                        QStringLiteral(":/glyphs/open.png"), 82, 10);
    SpeedButtonSetup = MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonSetup"), QStringLiteral("Impostazioni"),
                                       QStringLiteral(":/glyphs/setup.png"), 148, 10);
    SpeedButtonNewQuiz =
        MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonNewQuiz"), QStringLiteral("Avvia un Nuovo Quiz"),
                        QStringLiteral(":/glyphs/newquiz.png"), 214, 10);
    SpeedButtonResults =
        MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonResults"), QStringLiteral("Mostra i Risultati"),
                        QStringLiteral(":/glyphs/results.png"), 278, 10);
    auto* pTopRow = new QHBoxLayout(PanelTop);
    pTopRow->setContentsMargins(0, 0, 0, 0);
    pTopRow->addStretch(1);
    Panel1 = TFormUtils::MakePanel(PanelTop, QStringLiteral("Panel1"), QStringLiteral("Informazioni"));
    Panel1->setFixedWidth(64);
    pTopRow->addWidget(Panel1);
    SpeedButtonAbout =
        MakeSpeedButton(Panel1, QStringLiteral("SpeedButtonAbout"), QStringLiteral("Informazioni su Brivola"),
                        QStringLiteral(":/glyphs/about.png"), 8, 9);

    PanelClient = TFormUtils::MakePanel(pCentral, QStringLiteral("PanelClient"), QStringLiteral("Area del quiz"));
    pColumn->addWidget(PanelClient, 1);
    auto* pClientGrid = new QGridLayout(PanelClient);
    pClientGrid->setContentsMargins(0, 0, 0, 0);
    pClientGrid->setSpacing(0);

    Image = new QLabel(PanelClient);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAccessibleName(QStringLiteral("Immagine di sfondo"));
    Image->setAlignment(Qt::AlignCenter);
    const QPixmap background(QStringLiteral(":/images/background.png"));
    if (!background.isNull())
        Image->setPixmap(background);
    pClientGrid->addWidget(Image, 0, 0);

    // Stacked over the picture and transparent, so the picture shows until the first quiz hides it.
    PanelScrollClient =
        TFormUtils::MakePanel(PanelClient, QStringLiteral("PanelScrollClient"), QStringLiteral("Domande"));
    pClientGrid->addWidget(PanelScrollClient, 0, 0);
    auto* pScrollGrid = new QGridLayout(PanelScrollClient);
    pScrollGrid->setContentsMargins(0, 0, 0, 0);
    pScrollGrid->setSpacing(0);

    PanelScroller = TFormUtils::MakePanel(PanelScrollClient, QStringLiteral("PanelScroller"),
                                          QStringLiteral("Schede delle domande"));
    PanelScroller->setMinimumSize(CARDWIDTH, 100);
    pScrollGrid->addWidget(PanelScroller, 0, 0);

    ScrollBar = new QScrollBar(Qt::Vertical, PanelScrollClient);
    ScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    ScrollBar->setAccessibleName(QStringLiteral("Scorrimento delle domande"));
    ScrollBar->setFixedWidth(17);
    // The focus stays on the cards: a drag or a click on the bar must not take it from them.
    ScrollBar->setFocusPolicy(Qt::NoFocus);
    ScrollBar->setRange(0, 0);
    ScrollBar->setPageStep(1);
    ScrollBar->setSingleStep(1);
    // actionTriggered comes for every user move (arrows, page areas, dragging, wheel) with the
    // new position already known, and never for the program's own setValue.
    connect(ScrollBar, &QScrollBar::actionTriggered, this,
            [this](int) { RunGuarded([this] { ScrollBarScroll(ScrollBar->sliderPosition()); }); });
    pScrollGrid->addWidget(ScrollBar, 0, 1);

    // What to do first, over the picture, until a database is open.
    LabelHint = new QLabel(PanelClient);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setAccessibleDescription(QStringLiteral("Come cominciare"));
    LabelHint->setWordWrap(true);
    LabelHint->setFixedWidth(560);
    LabelHint->setMargin(12);
    LabelHint->setFont(AppFont(15));
    LabelHint->setAutoFillBackground(true);
    LabelHint->setFrameShape(QFrame::Box);
    QPalette hintPalette = LabelHint->palette();
    hintPalette.setColor(QPalette::Window, clInfoBk());
    hintPalette.setColor(QPalette::WindowText, Qt::black);
    LabelHint->setPalette(hintPalette);
    pClientGrid->addWidget(LabelHint, 0, 0, Qt::AlignHCenter | Qt::AlignTop);

    PanelStatus = TFormUtils::MakePanel(PanelScrollClient, QStringLiteral("PanelStatus"),
                                        QStringLiteral("Riga delle informazioni"));
    PanelStatus->setFixedHeight(41);
    pScrollGrid->addWidget(PanelStatus, 1, 0, 1, 2);
    auto* pStatusRow = new QHBoxLayout(PanelStatus);
    pStatusRow->setContentsMargins(0, 0, 0, 0);
    LabelInfo = new QLabel(PanelStatus);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    // Read by its text (the clock, then the result); what it is goes into the description.
    LabelInfo->setAccessibleDescription(QStringLiteral("Tempo trascorso e risultato del quiz"));
    LabelInfo->setAlignment(Qt::AlignCenter);
    LabelInfo->setFont(AppFont(19, true));
    pStatusRow->addWidget(LabelInfo);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setAccessibleName(QStringLiteral("Barra di stato"));
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setAccessibleDescription(QStringLiteral("Database aperto"));
    StatusPanel->setFixedWidth(256);
    StatusBar->addWidget(StatusPanel);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { RunGuarded([this] { TimerTimer(); }); });

    OpenDBDialog.Title = QStringLiteral("Apre il Database");
    OpenDBDialog.Filter = QStringLiteral("Brivo database|*.db");
    OpenDBDialog.DefaultExt = QStringLiteral("*.db");
    OpenDBDialog.InitialDir = SampleFolder();
    SaveErrorListDialog.bSave = true;
    SaveErrorListDialog.Title = QStringLiteral("Salva la Lista degli Errori");
    SaveErrorListDialog.Filter = QStringLiteral("Error List|*.txt");
    SaveErrorListDialog.DefaultExt = QStringLiteral("*.txt");
    SaveErrorListDialog.InitialName = QStringLiteral("*.txt");
}

void TFormMain::BuildMenus()
{
    auto guarded = [this](void (TFormMain::*pHandler)())
    { return [this, pHandler] { RunGuarded([this, pHandler] { (this->*pHandler)(); }); }; };
    auto addItem = [&](QMenu* pMenu, const QString& Name, const QString& Caption, void (TFormMain::*pHandler)())
    {
        QAction* pAction = pMenu->addAction(Caption);
        pAction->setObjectName(Name);
        connect(pAction, &QAction::triggered, this, guarded(pHandler));
        return pAction;
    };
    auto addMenu = [&](const QString& Name, const QString& Caption)
    {
        QMenu* pMenu = menuBar()->addMenu(Caption);
        pMenu->setObjectName(Name);
        pMenu->menuAction()->setObjectName(Name + QStringLiteral("Menu"));
        return pMenu;
    };
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    File = addMenu(QStringLiteral("File"), QStringLiteral("&File"));
    FileOpenDatabase = addItem(File, QStringLiteral("FileOpenDatabase"), QStringLiteral("&Apre il Database ..."),
                               &TFormMain::FileOpenDatabaseClick);
    FileSaveErrorList = addItem(File, QStringLiteral("FileSaveErrorList"),
                                QStringLiteral("&Salva la Lista degli Errori ..."), &TFormMain::FileSaveErrorListClick);
    FileExit = addItem(File, QStringLiteral("FileExit"), QStringLiteral("&Esce"), &TFormMain::FileExitClick);
    Settings = addMenu(QStringLiteral("Settings"), QStringLiteral("&Impostazioni"));
    SettingsSetup = addItem(Settings, QStringLiteral("SettingsSetup"), QStringLiteral("&Preferenze ..."),
                            &TFormMain::SettingsSetupClick);
    Quiz = addMenu(QStringLiteral("Quiz"), QStringLiteral("&Quiz"));
    NewQuiz =
        addItem(Quiz, QStringLiteral("NewQuiz"), QStringLiteral("&Avvia un Nuovo Quiz"), &TFormMain::NewQuizClick);
    QuizShowResults = addItem(Quiz, QStringLiteral("QuizShowResults"), QStringLiteral("&Mostra i Risultati del Quiz"),
                              &TFormMain::QuizShowResultsClick);
    QuizTopicResults = addItem(Quiz, QStringLiteral("QuizTopicResults"), QStringLiteral("&Risultati per argomento ..."),
                               &TFormMain::QuizTopicResultsClick);
    QuizTopicResults->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QuizDrillErrors = addItem(Quiz, QStringLiteral("QuizDrillErrors"), QStringLiteral("Ripeti gli &errori"),
                              &TFormMain::QuizDrillErrorsClick);
    QuizDrillErrors->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QuizTopicResults->setEnabled(false);
    QuizDrillErrors->setEnabled(false);
    Tools = addMenu(QStringLiteral("Tools"), QStringLiteral("&Tools"));
    ToolsSearch = addItem(Tools, QStringLiteral("ToolsSearch"), QStringLiteral("&Ricerca per Parola Chiave ..."),
                          &TFormMain::ToolsSearchClick);
    Help = addMenu(QStringLiteral("Help"), QStringLiteral("&Aiuto"));
    HelpGuide = addItem(Help, QStringLiteral("HelpGuide"), QStringLiteral("&Guida ..."), &TFormMain::HelpGuideClick);
    HelpAbout = addItem(Help, QStringLiteral("HelpAbout"), QStringLiteral("&Informazioni su Brivola ..."),
                        &TFormMain::HelpAboutClick);

    // The platform's own keys where it has them, so that they match the candidate's other programs.
    auto keys = [](QAction* pAction, QKeySequence::StandardKey Standard, const QKeySequence& Fallback)
    {
        const QList<QKeySequence> bindings = QKeySequence::keyBindings(Standard);
        pAction->setShortcuts(bindings.isEmpty() ? QList<QKeySequence>{Fallback} : bindings);
    };
    keys(FileOpenDatabase, QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O));
    keys(FileSaveErrorList, QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S));
    keys(FileExit, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    keys(SettingsSetup, QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    keys(NewQuiz, QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N));
    QuizShowResults->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    keys(ToolsSearch, QKeySequence::Find, QKeySequence(Qt::CTRL | Qt::Key_F));
    keys(HelpGuide, QKeySequence::HelpContents, QKeySequence(Qt::Key_F1));

    connect(SpeedButtonExit, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonExitClick));
    connect(SpeedButtonOpenDB, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonOpenDBClick));
    connect(SpeedButtonSetup, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonSetupClick));
    connect(SpeedButtonNewQuiz, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonNewQuizClick));
    connect(SpeedButtonResults, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonResultsClick));
    connect(SpeedButtonAbout, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonAboutClick));
}

QString TFormMain::SampleFolder()
{
    return SampleFolderFor(QCoreApplication::applicationDirPath());
}

QString TFormMain::SampleFolderFor(const QString& ProgramDir)
{
    // Relative to the program, never a path of the machine it was built on: data/ beside it in
    // the build tree, the data folder of the prefix it is installed under.
    for (const QString& relative : {QStringLiteral("data"), QStringLiteral(BRIVO_INSTALLED_DATA_DIR)})
    {
        const QString folder = QDir::cleanPath(ProgramDir + QLatin1Char('/') + relative);
        if (QFileInfo::exists(folder + QStringLiteral("/sample.db")))
            return folder;
    }
    return {};
}

void TFormMain::FormCreate()
{
    setWindowTitle(QStringLiteral("Brivola - Quiz per l'esame di teoria"));

    // A fixed width that holds the cards and the scroll bar; the height is as designed where the screen allows.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 1024);
    const int nWidth = 876;
    const int nHeight = std::min(940, std::max(480, screen.height() - 60));
    setMinimumHeight(480);
    setFixedWidth(nWidth);
    resize(nWidth, nHeight);
    move(8, 24);

    Image->setVisible(true);
    ScrollBar->setVisible(false);
    PanelScroller->setVisible(false);
    PanelScroller->setAutoFillBackground(true);
    QPalette scrollerPalette = PanelScroller->palette();
    scrollerPalette.setColor(QPalette::Window, clBtnFace());
    PanelScroller->setPalette(scrollerPalette);

    for (int i = 0; i < 2; ++i)
    {
        FormDebug[i] = new TFormDebug(this);
        FormDebug[i]->setGeometry(x() + width(), y() + i * (height() / 2), 380, height() / 2);
        FormDebug[i]->setWindowTitle(QStringLiteral("Debug :  %1").arg(i));
        FormDebug[i]->hide();
    }
    TFormUtils::CenterOnScreen(this);

    m_pOwnedBank = std::make_unique<TDataBanker>();
    DataBanker = m_pOwnedBank.get();
    FormDBSearch = new TFormDBSearch(this);
    DlgSetup = new TDlgSetup(this);
    DlgSetup->hide();
    DlgAbout = new TDlgAbout(this);
    DlgAbout->hide();
    FormTopicResults = new TFormTopicResults(this);
    FormTopicResults->hide();

    CreateCards();
    EnableCommands(false);
    // Where the sample bank is, when the program finds it.
    QString hint = QStringLiteral("Per cominciare apri un database di domande: menu File \u2192 Apre il Database "
                                  "\u2026 (%1).")
                       .arg(FileOpenDatabase->shortcut().toString(QKeySequence::NativeText));
    if (!SampleFolder().isEmpty())
        hint += QStringLiteral("\n\nUn database di esempio (sample.db) si trova nella cartella:\n%1")
                    .arg(QDir::toNativeSeparators(SampleFolder()));
    hint += QStringLiteral("\n\n%1 apre la guida.").arg(HelpGuide->shortcut().toString(QKeySequence::NativeText));
    LabelHint->setText(hint);
    ShowStartHint(true);
    // The first thing to do is to open a database: Space does it, not the exit next to it.
    SpeedButtonOpenDB->setFocus();
    TRandom::Seed(GetTickCount());
}

void TFormMain::FormShow() {}

void TFormMain::showEvent(QShowEvent* pEvent)
{
    QMainWindow::showEvent(pEvent);
    FormShow();
}

void TFormMain::EnableCommands(bool bEnable)
{
    Settings->menuAction()->setEnabled(bEnable);
    Quiz->menuAction()->setEnabled(bEnable);
    Tools->menuAction()->setEnabled(bEnable);
    // The items follow their menu, so that their shortcuts cannot run a command the menu refuses.
    Settings->setEnabled(bEnable);
    Quiz->setEnabled(bEnable);
    Tools->setEnabled(bEnable);
    SpeedButtonSetup->setEnabled(bEnable);
    SpeedButtonNewQuiz->setEnabled(bEnable);
    SpeedButtonResults->setEnabled(bEnable);
}

void TFormMain::ShowError(int nErrorCode)
{
    TMessageBoxRequest request;
    request.Title = QStringLiteral("Brivola :");
    request.Text = QStringLiteral("Errore :  ") + QString::fromLatin1(ErrorMessage(nErrorCode));
    request.Icon = TMsgIcon::Warning;
    ShowMessageBox(request);
}

void TFormMain::ConfirmExit()
{
    TMessageBoxRequest request;
    request.Title = QStringLiteral("Esce da \"Brivola\"");
    request.Text = QStringLiteral("          Confirm Exit?");
    request.Icon = TMsgIcon::Warning;
    request.Buttons = TMsgButtons::YesNo;
    request.bTopmost = true;
    if (ShowMessageBox(request) == TMsgResult::Yes)
        QCoreApplication::exit(0);
}

bool TFormMain::OpenDatabase()
{
    const std::optional<QString> fileName = PromptForFileName(OpenDBDialog);
    if (!fileName)
        return false;
    ResetDatabase();
    return LoadDatabase(ToPath(*fileName));
}

bool TFormMain::OpenDatabaseFile(const std::filesystem::path& FileName)
{
    ResetDatabase();
    if (!LoadDatabase(FileName))
        return false;
    StartNewQuiz();
    EnableCommands(true);
    return true;
}

void TFormMain::ResetDatabase()
{
    BRIVO_ASSERT(DlgSetup);
    BRIVO_ASSERT(DataBanker);
    FreeQuizItems();
    DlgSetup->ResetSettings();
    DataBanker->Clear();
    ClearErrorList();
    PanelScroller->hide();
    m_bResultsShown = false;
    SetInfoText(QString(), QColor(clBlack));
    ResetPaging();
    ShowStartHint(true);
}

bool TFormMain::LoadDatabase(const std::filesystem::path& FileName)
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(DlgSetup);
    // The next open starts where this one was found.
    OpenDBDialog.InitialDir = QFileInfo(FromPath(FileName)).absolutePath();
    // A large bank takes a moment to read: say so with the cursor, restored however the load ends.
    // The busy cursor, not the wait cursor: the progress dialog's Cancel stays clickable.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    TLoadProgress::TResult result = TLoadProgress::TResult::Rejected;
    try
    {
        result = TLoadProgress::Run(*DataBanker, FileName, this);
    }
    catch (...)
    {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // A cancelled load ends as a rejected one, without a message the candidate did not ask for.
    if (result == TLoadProgress::TResult::Cancelled)
        return false;
    if (result == TLoadProgress::TResult::Rejected)
    {
        ShowError(100);
        return false;
    }
    ScrollBar->show();
    PanelScroller->show();
    ShowStartHint(false);

    QComboBox* pTopics = DlgSetup->ComboBoxTopicId;
    pTopics->addItem(QStringLiteral("Domande su tutti gli argomenti, selezione casuale."), -2);
    pTopics->addItem(QStringLiteral("Domande su tutti gli argomenti, selezione sequenziale."), -1);
    pTopics->addItem(QStringLiteral("Solo le domande con figura, selezione casuale."), -4);
    pTopics->addItem(QStringLiteral("Solo le domande con figura, selezione sequenziale."), -3);
    pTopics->setCurrentIndex(0);
    DlgSetup->EnableQuizControls(true);
    DlgSetup->SetMaxQuizCount(DataBanker->GetRecordCount());
    DlgSetup->CheckBoxExamSimulation->setEnabled(DataBanker->HasTopics());

    TVecStrings names;
    if (DataBanker->GetTopics(names) > 0)
    {
        TVecInt counts;
        DataBanker->GetTopicCounts(counts);
        for (size_t i = 0; i < names.size(); ++i)
        {
            const QString name = QString::fromStdString(AnsiToUtf8(names[i]));
            pTopics->addItem(QStringLiteral("%1 [%2 domande]").arg(name).arg(counts[i]), static_cast<int>(i) + 1);
        }
    }
    SetStatusText(QString::asprintf(" Database loaded, %d records.", DataBanker->GetRecordCount()));
    return true;
}

void TFormMain::ShowStartHint(bool bShow)
{
    LabelHint->setVisible(bShow);
}

void TFormMain::SetStatusText(const QString& Text)
{
    StatusPanel->setText(Text);
}

void TFormMain::SetInfoText(const QString& Text, QColor Color)
{
    QPalette pal = LabelInfo->palette();
    pal.setColor(QPalette::WindowText, Color);
    LabelInfo->setPalette(pal);
    LabelInfo->setText(Text);
}

// ---------------------------------------------------------------------------------------------
// Composing a quiz

void TFormMain::StartNewQuiz()
{
    BRIVO_ASSERT(DataBanker);
    if (!DataBanker->HasRecords())
    {
        ShowError(110);
        return;
    }
    m_bResultsShown = false;
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->EnableAnswers(true);
    ResetPaging();
    ComposeQuiz();
    StartClock();
}

void TFormMain::ComposeQuiz()
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(DlgSetup);
    FreeQuizItems();
    ClearErrorList();
    Image->hide();

    // The drill's numbers compose as an index file listing them would.
    TQuizRequest request;
    request.bExamSimulation = !m_DrillIds && DlgSetup->IsExamSimulation();
    request.bByIds = m_DrillIds || DlgSetup->IsIndexFromFile();
    request.nSelector = DlgSetup->GetTopicSelector();
    request.nCount = DlgSetup->GetQuizCount();
    const QString indexFile = DlgSetup->EditIndexFile->text();
    if (m_DrillIds)
        request.Ids = *m_DrillIds;
    else if (request.bByIds && !request.bExamSimulation)
        ReadIndexFile(indexFile, request.Ids);

    TVecInt RecIds;
    switch (TQuizRules::Compose(*DataBanker, request, RecIds))
    {
    case TComposeResult::NoTopics:
    {
        TMessageBoxRequest box;
        box.Title = QStringLiteral("Error:");
        box.Text = QStringLiteral("Exam Simulation fault :  no topics !");
        box.Icon = TMsgIcon::Information;
        box.bTopmost = true;
        ShowMessageBox(box);
        break;
    }
    case TComposeResult::TooLarge:
        throw EFileError(QStringLiteral("Il file degli indici \"%1\" comporrebbe un quiz di oltre %2 domande")
                             .arg(indexFile)
                             .arg(TQuizRules::MAXQUIZITEMS)
                             .toStdString());
    case TComposeResult::Composed: break;
    }
    if (RecIds.empty())
    {
        ShowError(120);
        return;
    }
    BuildQuizItems(DataBanker->GetRecords(), RecIds);
    m_nFirstIndex = 0;
    ScrollBar->setMinimum(0);
    ScrollBar->setMaximum(TQuizRules::LastFirstIndex(m_nRecords));
    // A new quiz starts with the keyboard on its first question.
    MoveTo(0, 0);
}

void TFormMain::SelectExamSimulation(TVecInt& RecIds)
{
    BRIVO_ASSERT(DataBanker);
    TQuizRequest request;
    request.bExamSimulation = true;
    TQuizRules::Compose(*DataBanker, request, RecIds);
}

void TFormMain::ReadIndexFile(const QString& FileName, TVecInt& Out)
{
    TQuizRules::ReadIndexFile(ToPath(FileName), FileName.toStdString(), Out);
}

void TFormMain::BuildQuizItems(const TVecDBRecords& Records, const TVecInt& Indices)
{
    BRIVO_ASSERT(Records.size());
    BRIVO_ASSERT(Indices.size());
    m_pSelRecords.Build(Records, Indices);
    m_nRecords = static_cast<int>(m_pSelRecords.size());
}

void TFormMain::FreeQuizItems()
{
    // The cards let go of the items before the items go.
    ClearCards();
    ShowCards(false);
    m_pSelRecords.clear();
    m_nRecords = 0;
    m_ReportedPictures.clear();
    m_Pictures.Clear();
    // The results by topic belong to the quiz that is gone.
    if (FormTopicResults)
        FormTopicResults->ClearResults();
    UpdateLearningCommands();
}

// ---------------------------------------------------------------------------------------------
// Paging

void TFormMain::CreateCards()
{
    for (int i = 0; i < DBRECORDSPERPAGE; ++i)
    {
        // Keys and wheel turns that a card does not use itself travel up to the main window, which pages.
        auto* pCard = new TFormDBRecord(PanelScroller);
        pCard->setObjectName(QStringLiteral("FormDBRecord%1").arg(i));
        pCard->hide();
        pCard->setGeometry(0, i * CARDSTEP + CARDTOP, CARDWIDTH, CARDHEIGHT);
        pCard->setFixedSize(CARDWIDTH, CARDHEIGHT);
        pCard->SetPictureCache(&m_Pictures);
        m_pPagedRecords.push_back(pCard);
    }
}

void TFormMain::ResetPaging()
{
    m_nFirstIndex = 0;
    ScrollBar->setValue(0);
    ScrollBar->setMinimum(0);
    ScrollBar->setMaximum(0);
}

void TFormMain::ClearCards()
{
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->ClearRecord();
}

void TFormMain::ShowCards(bool bVisible)
{
    for (TFormDBRecord* pCard : m_pPagedRecords)
        bVisible ? pCard->show() : HideCard(pCard);
}

void TFormMain::HideCard(TFormDBRecord* pCard)
{
    // A hidden card would hand its focus on to the next control in the window, the exit button
    // among them: it lets the focus go instead, and the move that follows places it.
    if (focusWidget() == pCard)
        pCard->clearFocus();
    pCard->hide();
}

void TFormMain::BindPage(int nIndex)
{
    BRIVO_ASSERT(nIndex >= 0);
    BRIVO_ASSERT(HasQuizItems());
    BRIVO_ASSERT(m_pPagedRecords.size() == DBRECORDSPERPAGE);
    BRIVO_ASSERT(DlgSetup);
    QString pictureErrors;
    for (int i = 0; i < TQuizRules::PageItemCount(nIndex, m_nRecords); ++i)
    {
        TFormDBRecord* pCard = m_pPagedRecords[i];
        TXDBRecord* pItem = m_pSelRecords[nIndex + i];
        pCard->SetQuizSize(static_cast<int>(m_pSelRecords.size()));
        try
        {
            pCard->SetRecord(pItem);
        }
        catch (const EInvalidGraphic& e)
        {
            // The card is bound all the same; a broken picture is reported once per quiz.
            if (m_ReportedPictures.insert(pItem->pDBRecord).second)
                pictureErrors +=
                    (pictureErrors.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromUtf8(e.what());
        }
        if (m_bResultsShown || (DlgSetup->IsCorrectInstantly() && pCard->IsAnswered()))
            pCard->MarkResult();
        pCard->setVisible(true);
    }
    if (!pictureErrors.isEmpty())
        ShowException(EInvalidGraphic(pictureErrors.toStdString()));
}

void TFormMain::ShowPage()
{
    ClearCards();
    // Only the cards left without an item are hidden: a card shown again at once keeps its focus.
    BindPage(m_nFirstIndex);
    for (int i = TQuizRules::PageItemCount(m_nFirstIndex, m_nRecords); i < DBRECORDSPERPAGE; ++i)
        HideCard(m_pPagedRecords[i]);
    ScrollBar->setValue(m_nFirstIndex);
}

bool TFormMain::HasQuizItems() const
{
    // Items exist only while their bank's records do: they are freed before the bank is cleared.
    return !m_pSelRecords.empty();
}

void TFormMain::MoveTo(int nIndex)
{
    MoveTo(nIndex, FocusedItem());
}

void TFormMain::MoveTo(int nIndex, int nFocusItem)
{
    // An empty quiz (nothing selected) has nothing to page: the move is harmless and does nothing.
    if (!HasQuizItems())
        return;
    m_nFirstIndex = TQuizRules::ClampFirstIndex(nIndex, m_nRecords);
    ShowPage();
    if (nFocusItem >= 0)
        FocusItem(nFocusItem);
    else
        UpdateCardFocusPolicy();
}

int TFormMain::CardsOnScreen() const
{
    // A scroller just shown gets its height from a pending layout: settle it first.
    PanelScrollClient->layout()->activate();
    int nCards = 0;
    while (nCards < DBRECORDSPERPAGE && nCards * CARDSTEP + CARDTOP + CARDHEIGHT <= PanelScroller->height())
        ++nCards;
    return nCards;
}

TFormDBRecord* TFormMain::FocusedCard() const
{
    const auto it = std::find(m_pPagedRecords.begin(), m_pPagedRecords.end(), focusWidget());
    return it != m_pPagedRecords.end() && (*it)->Record() != nullptr ? *it : nullptr;
}

int TFormMain::FocusedItem() const
{
    const TFormDBRecord* pCard = FocusedCard();
    if (pCard == nullptr)
        return -1;
    const auto it = std::find(m_pPagedRecords.begin(), m_pPagedRecords.end(), pCard);
    return m_nFirstIndex + static_cast<int>(it - m_pPagedRecords.begin());
}

void TFormMain::UpdateCardFocusPolicy()
{
    const int nOnScreen = CardsOnScreen();
    for (int i = 0; i < static_cast<int>(m_pPagedRecords.size()); ++i)
    {
        TFormDBRecord* pCard = m_pPagedRecords[i];
        pCard->setFocusPolicy(i < nOnScreen && pCard->Record() != nullptr ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void TFormMain::FocusItem(int nItem)
{
    UpdateCardFocusPolicy();
    if (m_pPagedRecords.empty()) // a resize while the window is still being built
        return;
    const int nCard = nItem - m_nFirstIndex;
    TFormDBRecord* pTarget = m_pPagedRecords.front();
    if (nCard >= 0 && nCard < static_cast<int>(m_pPagedRecords.size()) &&
        m_pPagedRecords[nCard]->focusPolicy() != Qt::NoFocus)
        pTarget = m_pPagedRecords[nCard];
    if (pTarget->focusPolicy() != Qt::NoFocus)
        pTarget->setFocus(Qt::OtherFocusReason);
}

void TFormMain::ScrollUp()
{
    MoveTo(m_nFirstIndex - TQuizRules::LINESTEP);
}

void TFormMain::ScrollDown()
{
    MoveTo(m_nFirstIndex + TQuizRules::LINESTEP);
}

void TFormMain::PageUp()
{
    MoveTo(m_nFirstIndex - TQuizRules::PAGESTEP);
}

void TFormMain::PageDown()
{
    MoveTo(m_nFirstIndex + TQuizRules::PAGESTEP);
}

void TFormMain::FormMouseWheel(QWheelEvent* pEvent)
{
    pEvent->accept(); // no scrolling of Qt's own
    const int nDelta = pEvent->angleDelta().y();
    if (!HasQuizItems() || nDelta == 0)
        return;
    const bool bCtrl = pEvent->modifiers().testFlag(Qt::ControlModifier);
    if (nDelta < 0)
        bCtrl ? PageDown() : ScrollDown();
    else
        bCtrl ? PageUp() : ScrollUp();
}

void TFormMain::FormKeyDown(QKeyEvent* pEvent)
{
    if (!HasQuizItems())
        return;
    if (pEvent->key() == Qt::Key_PageUp)
        PageUp();
    else if (pEvent->key() == Qt::Key_PageDown)
        PageDown();
    else if (FocusedCard() != nullptr)
    {
        // On a card the arrows move by one question, Home and End to either end of the quiz.
        switch (pEvent->key())
        {
        case Qt::Key_Up: ScrollUp(); break;
        case Qt::Key_Down: ScrollDown(); break;
        case Qt::Key_Home: MoveTo(0, 0); break;
        case Qt::Key_End: MoveTo(m_nRecords - std::max(1, CardsOnScreen()), m_nRecords - 1); break;
        default: break;
        }
    }
}

void TFormMain::ScrollBarScroll(int nScrollPos)
{
    if (!HasQuizItems())
        return;
    MoveTo(nScrollPos);
}

void TFormMain::keyPressEvent(QKeyEvent* pEvent)
{
    RunGuarded([&] { FormKeyDown(pEvent); });
    static constexpr int PAGINGKEYS[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up,
                                         Qt::Key_Down,   Qt::Key_Home,     Qt::Key_End};
    if (std::find(std::begin(PAGINGKEYS), std::end(PAGINGKEYS), pEvent->key()) == std::end(PAGINGKEYS))
        QMainWindow::keyPressEvent(pEvent);
}

void TFormMain::wheelEvent(QWheelEvent* pEvent)
{
    RunGuarded([&] { FormMouseWheel(pEvent); });
}

bool TFormMain::focusNextPrevChild(bool bNext)
{
    // Tab walks the cards on screen and, at the last one, brings the next question up; Shift+Tab
    // the other way. Past either end of the quiz the focus leaves the cards as usual.
    UpdateCardFocusPolicy();
    const int nItem = FocusedItem();
    if (nItem >= 0 && HasQuizItems())
    {
        const int nCard = nItem - m_nFirstIndex;
        const int nOnScreen = CardsOnScreen();
        if (bNext && nItem + 1 < m_nRecords)
        {
            if (nCard + 1 < nOnScreen)
                FocusItem(nItem + 1);
            else
                MoveTo(m_nFirstIndex + TQuizRules::LINESTEP, nItem + 1);
            return true;
        }
        if (!bNext && nItem > 0)
        {
            if (nCard > 0)
                FocusItem(nItem - 1);
            else
                MoveTo(m_nFirstIndex - TQuizRules::LINESTEP, nItem - 1);
            return true;
        }
    }
    return QMainWindow::focusNextPrevChild(bNext);
}

void TFormMain::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    // A card that the new height cuts off hands the focus to one still on screen.
    const int nItem = FocusedItem();
    if (nItem >= 0)
        FocusItem(nItem);
    else
        UpdateCardFocusPolicy();
}

// ---------------------------------------------------------------------------------------------
// Scoring

bool TFormMain::event(QEvent* pEvent)
{
    if (pEvent->type() == TAnswerClickedEvent::EventType())
    {
        auto* pMessage = static_cast<TAnswerClickedEvent*>(pEvent);
        RunGuarded([&] { OnAnswerClicked(pMessage->pCard, pMessage->pItem); });
        return true;
    }
    return QMainWindow::event(pEvent);
}

void TFormMain::OnAnswerClicked(TFormDBRecord* pCard, TXDBRecord* pItem)
{
    BRIVO_ASSERT(pCard);
    BRIVO_ASSERT(pItem);
    BRIVO_ASSERT(DlgSetup);
    if (DlgSetup->IsCorrectInstantly())
    {
        if (!pCard->MarkResult())
            AddError(pItem->pDBRecord->nId);
    }
    const auto it = std::find(m_pPagedRecords.begin(), m_pPagedRecords.end(), pCard);
    if (DlgSetup->IsAutoScroll() && it != m_pPagedRecords.end() && it != m_pPagedRecords.begin())
        ScrollDown();
}

void TFormMain::ShowResults()
{
    BRIVO_ASSERT(DataBanker);
    if (!DataBanker->HasRecords())
    {
        ShowError(110);
        return;
    }
    // Nothing was selected: there is nothing to score.
    if (!HasQuizItems())
    {
        ShowError(120);
        return;
    }
    StopClock();
    ComputeResults();
    m_bResultsShown = true;
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->EnableAnswers(false);
    RefreshTopicResults();
    UpdateLearningCommands();
}

void TFormMain::ComputeResults()
{
    BRIVO_ASSERT(HasQuizItems());
    BRIVO_ASSERT(DlgSetup);
    ClearErrorList();
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->MarkResult();
    const TQuizScore score = TQuizRules::Score(m_pSelRecords, m_ErrorList);
    UpdateLearningCommands();
    const QString line = QString::asprintf("Risultato: %d errori, %d risposte esatte su %d domande [%3.0f %% ].",
                                           score.nErrors, score.nCorrect, score.nTotal, score.Percentage());
    // Compared exactly, on the threshold as typed.
    const TDecimal threshold = DlgSetup->GetErrorThreshold();
    if (TQuizRules::IsPassed(score.nCorrect, score.nTotal, threshold.nMantissa, threshold.nScale))
        SetInfoText(line + QStringLiteral(" Test SUPERATO."), QColor(clBlue));
    else
        SetInfoText(line + QStringLiteral(" Test NON SUPERATO."), QColor(clRed));
    // The clock changes every second unannounced; the result is said as it appears.
    QAccessibleEvent announce(LabelInfo, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&announce);
}

void TFormMain::AddError(int nId)
{
    m_ErrorList.Add(nId);
    UpdateLearningCommands();
}

void TFormMain::ClearErrorList()
{
    m_ErrorList.clear();
    UpdateLearningCommands();
}

void TFormMain::UpdateLearningCommands()
{
    QuizTopicResults->setEnabled(m_bResultsShown && HasQuizItems());
    QuizDrillErrors->setEnabled(!m_ErrorList.empty());
}

void TFormMain::RefreshTopicResults()
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(DlgSetup);
    TVecStrings names;
    DataBanker->GetTopics(names);
    QStringList topicNames;
    for (const AnsiString& name : names)
        topicNames.append(QString::fromStdString(AnsiToUtf8(name)));
    // The threshold was read a moment ago for the result line, so both judge alike.
    const TDecimal threshold = DlgSetup->GetErrorThreshold();
    const TTopicResults results(
        m_pSelRecords, static_cast<int>(names.size()),
        [&](int nCorrect, int nTotal)
        { return TQuizRules::IsPassed(nCorrect, nTotal, threshold.nMantissa, threshold.nScale); });
    FormTopicResults->SetResults(results, topicNames, LabelInfo->text());
}

void TFormMain::ShowTopicResults()
{
    BRIVO_ASSERT(FormTopicResults);
    if (!m_bResultsShown || !HasQuizItems())
        return;
    FormTopicResults->show();
    FormTopicResults->raise();
    FormTopicResults->activateWindow();
}

void TFormMain::DrillErrors()
{
    if (m_ErrorList.empty())
    {
        ShowError(130);
        return;
    }
    m_DrillIds = m_ErrorList.Ids();
    try
    {
        StartNewQuiz();
    }
    catch (...)
    {
        m_DrillIds.reset();
        throw;
    }
    m_DrillIds.reset();
}

void TFormMain::StartClock()
{
    m_StartTime = Now();
    Timer->start();
}

void TFormMain::StopClock()
{
    Timer->stop();
}

void TFormMain::UpdateClock()
{
    int nHour = 0, nMin = 0, nSec = 0, nMSec = 0;
    DecodeTime(Now() - m_StartTime, nHour, nMin, nSec, nMSec);
    SetInfoText(QString::asprintf("%02d : %02d : %02d", nHour, nMin, nSec), QColor(clBlack));
}

void TFormMain::TimerTimer()
{
    UpdateClock();
}

void TFormMain::SaveErrorList()
{
    const std::optional<QString> fileName = PromptForFileName(SaveErrorListDialog);
    if (!fileName)
        return;
    TFormUtils::SaveFile(*fileName, QByteArray::fromStdString(m_ErrorList.FileBytes()));
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFormMain::FileOpenDatabaseClick()
{
    if (OpenDatabase())
    {
        StartNewQuiz();
        EnableCommands(true);
    }
}

void TFormMain::SpeedButtonOpenDBClick()
{
    FileOpenDatabaseClick();
}

void TFormMain::FileSaveErrorListClick()
{
    if (m_ErrorList.empty())
        ShowError(130);
    else
        SaveErrorList();
}

void TFormMain::FileExitClick()
{
    ConfirmExit();
}

void TFormMain::SpeedButtonExitClick()
{
    ConfirmExit();
}

void TFormMain::SettingsSetupClick()
{
    BRIVO_ASSERT(DlgSetup);
    ShowModal(*DlgSetup);
}

void TFormMain::SpeedButtonSetupClick()
{
    SettingsSetupClick();
}

void TFormMain::NewQuizClick()
{
    StartNewQuiz();
}

void TFormMain::SpeedButtonNewQuizClick()
{
    StartNewQuiz();
}

void TFormMain::QuizShowResultsClick()
{
    ShowResults();
}

void TFormMain::QuizTopicResultsClick()
{
    ShowTopicResults();
}

void TFormMain::QuizDrillErrorsClick()
{
    DrillErrors();
}

void TFormMain::SpeedButtonResultsClick()
{
    ShowResults();
}

void TFormMain::ToolsSearchClick()
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(FormDBSearch);
    if (DataBanker->HasRecords())
        ShowModal(*FormDBSearch);
    else
        ShowError(110);
}

void TFormMain::HelpGuideClick()
{
    // Shown beside the quiz, so that the candidate can read and try at once.
    TFormHelp* pHelp = findChild<TFormHelp*>();
    if (pHelp == nullptr)
        pHelp = new TFormHelp(this);
    pHelp->show();
    pHelp->raise();
    pHelp->activateWindow();
}

void TFormMain::HelpAboutClick()
{
    BRIVO_ASSERT(DlgAbout);
    ShowModal(*DlgAbout);
}

void TFormMain::SpeedButtonAboutClick()
{
    HelpAboutClick();
}
