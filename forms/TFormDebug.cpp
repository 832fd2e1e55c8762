// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFormDebug.h"

#include "TFormUtils.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/RtfWriter.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextEdit>

// Builds a diagnostic window whose two output panes, a label for pictures and a text editor, share
// one grid cell, and wires its menu to them. The constructor creates the widgets and fills the
// save request; after that the menu handlers do the work, mostly by forwarding to ClearText and
// SetOpMode, which other code can also call directly. Output is written straight into the public
// panes, so the text editor's document is the only store of the text, and saving reads it from
// there.
TFormDebug* FormDebug[2] = {nullptr, nullptr};

namespace
{

constexpr int CLIENTWIDTH = 419;
// The height below the menu bar includes the 19-pixel status bar, so the panes get 402 - 19 = 383
// pixels.
constexpr int CLIENTHEIGHT = 402;

} // namespace

// Qt::Window keeps this a separate top-level window even with an owner; the owner still deletes it
// as its child.
TFormDebug::TFormDebug(QWidget* pOwner) : QMainWindow(pOwner, Qt::Window)
{
    setObjectName(QStringLiteral("FormDebug"));
    setAccessibleName(QStringLiteral("Debug"));
    setWindowTitle(QStringLiteral("Debug"));
    setFont(AppFont(11));

    // Both panes lie in the same cell; the text pane, made second, lies above the picture.
    auto* pClient = new QWidget(this);
    pClient->setObjectName(QStringLiteral("ClientArea"));
    auto* pGrid = new QGridLayout(pClient);
    pGrid->setContentsMargins(0, 0, 0, 0);
    pGrid->setSpacing(0);

    Image = new QLabel(pClient);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAccessibleName(QStringLiteral("Immagine di debug"));
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pGrid->addWidget(Image, 0, 0);

    RichEdit = new QTextEdit(pClient);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setAccessibleName(QStringLiteral("Testo di debug"));
    // Set on the pane itself, since it would otherwise inherit the window's font; the style hint
    // picks another sans-serif face where this family is not installed.
    QFont paneFont(QStringLiteral("Verdana"));
    paneFont.setStyleHint(QFont::SansSerif);
    paneFont.setPixelSize(11);
    paneFont.setBold(true);
    RichEdit->setFont(paneFont);
    QPalette panePalette = RichEdit->palette();
    panePalette.setColor(QPalette::Text, Qt::black);
    RichEdit->setPalette(panePalette);
    RichEdit->setAcceptRichText(true);
    RichEdit->setReadOnly(false);
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pGrid->addWidget(RichEdit, 0, 0);
    // Both panes start out visible, so until the first SetOpMode call the stacking order alone
    // decides that the text is seen.
    RichEdit->raise();
    setCentralWidget(pClient);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setAccessibleName(QStringLiteral("Barra di stato"));
    StatusBar->setFixedHeight(19);
    setStatusBar(StatusBar);

    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    MenuFile = menuBar()->addMenu(QStringLiteral("&File"));
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    FileSaveAs = MenuFile->addAction(QStringLiteral("&Save As ..."));
    FileSaveAs->setObjectName(QStringLiteral("FileSaveAs"));

    MenuActions = menuBar()->addMenu(QStringLiteral("&Actions"));
    MenuActions->setObjectName(QStringLiteral("MenuActions"));
    ActionsClear = MenuActions->addAction(QStringLiteral("&Clear"));
    ActionsClear->setObjectName(QStringLiteral("ActionsClear"));
    OpMode1 = MenuActions->addMenu(QStringLiteral("&OpMode"));
    OpMode1->setObjectName(QStringLiteral("OpMode1"));
    ext1 = OpMode1->addAction(QStringLiteral("&Text"));
    ext1->setObjectName(QStringLiteral("ext1"));
    Images1 = OpMode1->addAction(QStringLiteral("&Image"));
    Images1->setObjectName(QStringLiteral("Images1"));

    // Filled once here and handed to the file prompt at each save.
    SaveDialog.bSave = true;
    SaveDialog.Filter = QStringLiteral("Ascii text file|*.txt");
    SaveDialog.DefaultExt = QStringLiteral("*.txt");

    // Only saving runs guarded: it writes a file, while the other handlers just change widgets.
    connect(FileSaveAs, &QAction::triggered, this, [this] { RunGuarded([this] { FileSaveAsClick(); }); });
    connect(ActionsClear, &QAction::triggered, this, [this] { ActionsClearClick(); });
    connect(ext1, &QAction::triggered, this, [this] { ext1Click(); });
    connect(Images1, &QAction::triggered, this, [this] { Images1Click(); });

    // The client area as laid out lies below the menu bar.
    resize(CLIENTWIDTH, CLIENTHEIGHT + menuBar()->sizeHint().height());
}

void TFormDebug::ClearText()
{
    // Also empties the editor's undo history, so the text cannot be brought back; the picture is
    // untouched.
    RichEdit->clear();
}

void TFormDebug::SetOpMode(int nMode)
{
    // Exactly one pane is visible afterwards: 1 gives the picture, while 0 or 2 gives the text.
    const bool bImage = nMode == 1;
    Image->setVisible(bImage);
    RichEdit->setVisible(!bImage);
}

void TFormDebug::FileSaveAsClick()
{
    const std::optional<QString> fileName = PromptForFileName(SaveDialog);
    // No name means the prompt gave no file to write, so nothing is saved.
    if (!fileName)
        return;
    // Takes the whole document, whatever is selected, including anything typed into the editable
    // pane.
    TFormUtils::SaveFile(*fileName, DocumentToRtf(*RichEdit->document()));
}

void TFormDebug::ActionsClearClick()
{
    ClearText();
}

void TFormDebug::ext1Click()
{
    SetOpMode(0);
}

void TFormDebug::Images1Click()
{
    SetOpMode(1);
}
