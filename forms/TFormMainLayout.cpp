// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's components, menus and shortcuts, and where it first looks for a bank.
#include "TFormMain.h"

#include "TExamGate.h"
#include "TExamStrip.h"
#include "TFormUtils.h"
#include "TStatusNotice.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ExceptionGuard.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Puts together the main window: its panels, stacked picture, cards area, scroll bar and exam
// gate, then its menus and shortcuts, its size, and the folder where the open dialog starts.
// BuildLayout has to run before BuildMenus, which connects the speed buttons made there, and
// before the cards are created, since PanelScroller is their parent. User actions wired here pass
// through RunGuarded on their way to a TFormMain handler, so that an exception does not travel
// through Qt's signal code. The widgets belong to their Qt parents, and the fields only point at
// them.
void TFormMain::BuildLayout()
{
    auto* pCentral = new QWidget(this);
    pCentral->setObjectName(QStringLiteral("Central"));
    setCentralWidget(pCentral);
    auto* pColumn = new QVBoxLayout(pCentral);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setSpacing(0);

    PanelTop = TFormUtils::MakePanel(pCentral, QStringLiteral("PanelTop"), QStringLiteral("Barra dei comandi"));
    // The command bar keeps 64 pixels, and PanelClient, the one widget in this column with a
    // stretch factor, takes the remaining height.
    PanelTop->setFixedHeight(64);
    pColumn->addWidget(PanelTop);
    SpeedButtonExit = TFormUtils::MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonExit"), QStringLiteral("Esce"),
                                                  QStringLiteral(":/glyphs/exit.png"), 16, 10);
    SpeedButtonOpenDB =
        TFormUtils::MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonOpenDB"), QStringLiteral("Apre il Database"),
                                    QStringLiteral(":/glyphs/open.png"), 82, 10);
    SpeedButtonSetup =
        TFormUtils::MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonSetup"), QStringLiteral("Impostazioni"),
                                    QStringLiteral(":/glyphs/setup.png"), 148, 10);
    SpeedButtonNewQuiz = TFormUtils::MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonNewQuiz"),
                                                     QStringLiteral("Avvia un Nuovo Quiz"),
                                                     QStringLiteral(":/glyphs/newquiz.png"), 214, 10);
    SpeedButtonResults = TFormUtils::MakeSpeedButton(PanelTop, QStringLiteral("SpeedButtonResults"),
                                                     QStringLiteral("Mostra i Risultati"),
                                                     QStringLiteral(":/glyphs/results.png"), 278, 10);
    // The stretch pushes Panel1 to the right edge. The exam strip is not added to this row, so it
    // stays where move puts it: in a window 876 wide, Panel1 begins at 876 - 64 = 812, which
    // leaves 410 pixels from x = 402.
    auto* pTopRow = new QHBoxLayout(PanelTop);
    pTopRow->setContentsMargins(0, 0, 0, 0);
    pTopRow->addStretch(1);
    Panel1 = TFormUtils::MakePanel(PanelTop, QStringLiteral("Panel1"), QStringLiteral("Informazioni"));
    Panel1->setFixedWidth(64);
    pTopRow->addWidget(Panel1);
    SpeedButtonAbout = TFormUtils::MakeSpeedButton(Panel1, QStringLiteral("SpeedButtonAbout"),
                                                   QStringLiteral("Informazioni su Brivola"),
                                                   QStringLiteral(":/glyphs/about.png"), 8, 9);

    // Today's exam's overview, in the free part of the command bar: no card loses room to it.
    ExamStrip = new TExamStrip(PanelTop);
    ExamStrip->move(402, 5);
    // The item is passed both as the wanted first index and as the one to focus, because the first
    // index may be clamped. If item 38 is chosen and the page ends up starting at 30, FocusItem
    // still finds it on card 38 - 30 = 8.
    connect(ExamStrip, &TExamStrip::ItemChosen, this,
            [this](int nItem) { RunGuarded([this, nItem] { MoveTo(nItem, nItem); }); });
    // The current statement is the one the keyboard is on, however it got there.
    connect(qApp, &QApplication::focusChanged, ExamStrip, [this] { RefreshExamStrip(); });

    PanelClient = TFormUtils::MakePanel(pCentral, QStringLiteral("PanelClient"), QStringLiteral("Area del quiz"));
    pColumn->addWidget(PanelClient, 1);
    // The picture, the cards' panel and the start hint all share cell 0, 0. Qt draws a later
    // sibling over an earlier one, so the order in which they are created is also their stacking
    // order.
    auto* pClientGrid = new QGridLayout(PanelClient);
    pClientGrid->setContentsMargins(0, 0, 0, 0);
    pClientGrid->setSpacing(0);

    Image = new QLabel(PanelClient);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAccessibleName(QStringLiteral("Immagine di sfondo"));
    Image->setAlignment(Qt::AlignCenter);
    // Through an image, not QPixmap's file loader, which keeps a copy in the pixmap cache that
    // would outlive the label's once the first quiz puts the picture away.
    const QPixmap background = QPixmap::fromImage(QImage(QStringLiteral(":/images/background.png")));
    // A picture that cannot be loaded gives a null pixmap; the label then stays empty and the
    // window works as usual.
    if (!background.isNull())
        Image->setPixmap(background);
    pClientGrid->addWidget(Image, 0, 0);

    // Stacked over the picture and transparent, so the picture shows until the first quiz hides it.
    PanelScrollClient =
        TFormUtils::MakePanel(PanelClient, QStringLiteral("PanelScrollClient"), QStringLiteral("Domande"));
    pClientGrid->addWidget(PanelScrollClient, 0, 0);
    // Row 0 holds the cards and the scroll bar side by side, row 1 the information line across
    // both columns.
    auto* pScrollGrid = new QGridLayout(PanelScrollClient);
    pScrollGrid->setContentsMargins(0, 0, 0, 0);
    pScrollGrid->setSpacing(0);

    PanelScroller = TFormUtils::MakePanel(PanelScrollClient, QStringLiteral("PanelScroller"),
                                          QStringLiteral("Schede delle domande"));
    PanelScroller->setMinimumSize(CARDWIDTH, 100);
    // Without this flag the Window colour set below would not be painted behind the cards. The
    // exam gate takes the same palette later, so scrollerPalette has to be complete before that.
    PanelScroller->setAutoFillBackground(true);
    QPalette scrollerPalette = PanelScroller->palette();
    scrollerPalette.setColor(QPalette::Window, clBtnFace());
    PanelScroller->setPalette(scrollerPalette);
    pScrollGrid->addWidget(PanelScroller, 0, 0);

    ScrollBar = new QScrollBar(Qt::Vertical, PanelScrollClient);
    ScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    ScrollBar->setAccessibleName(QStringLiteral("Scorrimento delle domande"));
    // With the window at 876 pixels, the bar leaves 876 - 17 = 859 for the cards' column; a change
    // to either width or to CARDWIDTH has to keep the cards within it.
    ScrollBar->setFixedWidth(17);
    // The focus stays on the cards: a drag or a click on the bar must not take it from them.
    ScrollBar->setFocusPolicy(Qt::NoFocus);
    // The bar's value is the index of the first item shown, not a pixel offset: ShowPage writes
    // m_nFirstIndex into it. The range 0 to 0 leaves nothing to scroll, the same state ResetPaging
    // returns to.
    ScrollBar->setRange(0, 0);
    // A click beside the slider therefore moves by one item, just like the bar's arrows, while the
    // Page Up and Page Down keys go by TQuizRules::PAGESTEP.
    ScrollBar->setPageStep(1);
    ScrollBar->setSingleStep(1);
    // actionTriggered comes for every user move (arrows, page areas, dragging, wheel) with the
    // new position already known, and never for the program's own setValue.
    connect(ScrollBar, &QScrollBar::actionTriggered, this,
            [this](int) { RunGuarded([this] { ScrollBarScroll(ScrollBar->sliderPosition()); }); });
    pScrollGrid->addWidget(ScrollBar, 0, 1);

    // Today's exam waits here, over the cards, until the candidate starts it.
    m_pExamGate = new TExamGate(PanelScrollClient);
    // The gate is created after the scroller and the bar, so it lies above them, and the fill
    // keeps them from showing through.
    m_pExamGate->setAutoFillBackground(true);
    m_pExamGate->setPalette(scrollerPalette);
    // One row and two columns: the gate covers the cards and the scroll bar but leaves the
    // information line in row 1 visible.
    pScrollGrid->addWidget(m_pExamGate, 0, 0, 1, 2);
    connect(m_pExamGate, &TExamGate::Started, this, [this] { RunGuarded([this] { BeginExam(); }); });

    // What to do first, over the picture, until a database is open.
    LabelHint = new TStartHint(PanelClient);
    // With an alignment the hint keeps its own size at the top centre instead of being stretched
    // over the whole cell.
    pClientGrid->addWidget(LabelHint, 0, 0, Qt::AlignHCenter | Qt::AlignTop);

    PanelStatus = TFormUtils::MakePanel(PanelScrollClient, QStringLiteral("PanelStatus"),
                                        QStringLiteral("Riga delle informazioni"));
    PanelStatus->setFixedHeight(41);
    pScrollGrid->addWidget(PanelStatus, 1, 0, 1, 2);
    auto* pStatusRow = new QHBoxLayout(PanelStatus);
    pStatusRow->setContentsMargins(0, 0, 0, 0);
    LabelInfo = new TInfoLine(PanelStatus);
    pStatusRow->addWidget(LabelInfo);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setAccessibleName(QStringLiteral("Barra di stato"));
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // A description, not a name: a label with no accessible name is announced by its text, so
    // screen readers still hear what the panel shows.
    StatusPanel->setAccessibleDescription(QStringLiteral("Database aperto"));
    StatusPanel->setFixedWidth(256);
    // The panel keeps its 256 pixels, and the notice, added with stretch 1, gets the rest of the
    // bar.
    StatusBar->addWidget(StatusPanel);
    StatusNotice = new TStatusNotice(StatusBar);
    StatusBar->addWidget(StatusNotice, 1);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // The interval is only set here; the timer does not run until something starts it. Qt's
    // default coarse timer may be off by up to 5 percent, so a tick is not an exact second.
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { RunGuarded([this] { TimerTimer(); }); });

    OpenDBDialog.Title = QStringLiteral("Apre il Database");
    OpenDBDialog.Filter = QStringLiteral("Brivo database|*.db");
    OpenDBDialog.DefaultExt = QStringLiteral("*.db");
    // The folder is empty when no sample.db is found, and the request then names no starting
    // folder.
    OpenDBDialog.InitialDir = SampleFolder();
    SaveErrorListDialog.bSave = true;
    SaveErrorListDialog.Title = QStringLiteral("Salva la Lista degli Errori");
    SaveErrorListDialog.Filter = QStringLiteral("Error List|*.txt");
    SaveErrorListDialog.DefaultExt = QStringLiteral("*.txt");
    SaveErrorListDialog.InitialName = QStringLiteral("*.txt");
}

// Creates the menu actions and keeps them in fields, then gives them their keys and connects the
// speed buttons. A second call would add each menu and connection again.
void TFormMain::BuildMenus()
{
    // Turns a member function into a slot that runs it under RunGuarded. The returned closure
    // copies this and the pointer, so it stays valid after BuildMenus returns; the checked flag
    // sent by triggered and clicked is dropped, as the handlers take no arguments.
    auto guarded = [this](void (TFormMain::*pHandler)())
    { return [this, pHandler] { RunGuarded([this, pHandler] { (this->*pHandler)(); }); }; };
    // This lambda captures by reference, guarded included, so it may be used only while BuildMenus
    // runs. What it hands to connect is the finished closure, which refers to no local.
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
        // The menu and the action that opens it are separate objects and get separate names, for
        // instance File and FileMenu, so that a lookup by name can tell them apart.
        pMenu->menuAction()->setObjectName(Name + QStringLiteral("Menu"));
        return pMenu;
    };
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    File = addMenu(QStringLiteral("File"), QStringLiteral("&File"));
    FileOpenDatabase = addItem(File, QStringLiteral("FileOpenDatabase"), QStringLiteral("&Apre il Database ..."),
                               &TFormMain::FileOpenDatabaseClick);
    FileImportQuestions = addItem(File, QStringLiteral("FileImportQuestions"), QStringLiteral("&Importa domande ..."),
                                  &TFormMain::FileImportQuestionsClick);
    FileImportQuestions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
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
    // A disabled action ignores its shortcut too, so Ctrl+T and Ctrl+E do nothing until these two
    // are enabled.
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
        // The list depends on the platform and may hold several keys or none. Quit, for example,
        // has no standard key on Windows, so FileExit gets the fallback Ctrl+Q there.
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

    // The buttons call handlers of their own and are not tied to the menu actions: enabling or
    // disabling an action leaves the matching button unchanged.
    connect(SpeedButtonExit, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonExitClick));
    connect(SpeedButtonOpenDB, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonOpenDBClick));
    connect(SpeedButtonSetup, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonSetupClick));
    connect(SpeedButtonNewQuiz, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonNewQuizClick));
    connect(SpeedButtonResults, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonResultsClick));
    connect(SpeedButtonAbout, &QToolButton::clicked, this, guarded(&TFormMain::SpeedButtonAboutClick));
}

// Needs the application object to exist, since applicationDirPath depends on it. The search itself
// takes the folder as a parameter, so it can be run for another place.
QString TFormMain::SampleFolder()
{
    return SampleFolderFor(QCoreApplication::applicationDirPath());
}

// Returns the first candidate folder that holds sample.db, or an empty string if neither does. The
// data folder beside the program is tried first, so it wins when both exist.
QString TFormMain::SampleFolderFor(const QString& ProgramDir)
{
    // Relative to the program, never a path of the machine it was built on: data/ beside it in
    // the build tree, the data folder of the prefix it is installed under.
    for (const QString& relative : {QStringLiteral("data"), QStringLiteral(BRIVO_INSTALLED_DATA_DIR)})
    {
        // Each candidate is appended to ProgramDir, so it has to be a relative path. cleanPath
        // then folds the dots in the text alone: /opt/app/bin with ../data becomes /opt/app/data.
        const QString folder = QDir::cleanPath(ProgramDir + QLatin1Char('/') + relative);
        // The test is for the file, not the folder, so a data folder without the sample does not
        // end the search.
        if (QFileInfo::exists(folder + QStringLiteral("/sample.db")))
            return folder;
    }
    return {};
}

void TFormMain::SizeWindow()
{
    // A fixed width that holds the cards and the scroll bar; the height is as designed where the screen allows.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 1024);
    const int nWidth = 876;
    // The available height less 60, kept between 480 and 940: a height of 1024 gives 964 and so
    // 940, 800 gives 740, and 500 gives 440 and so 480. With 740 and the top at 24, 800 - 764 = 36
    // pixels remain for the window frame.
    const int nHeight = std::min(940, std::max(480, screen.height() - 60));
    // The same lower bound holds when the user resizes. Only the height can change, and
    // resizeEvent then works out again which cards may take the focus.
    setMinimumHeight(480);
    setFixedWidth(nWidth);
    resize(nWidth, nHeight);
    move(8, 24);
}
