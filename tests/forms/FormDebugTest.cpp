// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"

#include "forms/TFormDebug.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{

// Tests the debug window: its two panes laid over each other, the switch between them, clearing,
// and saving the text pane as rich text. The form is built anew for each test and driven through
// its menu actions or SetOpMode. File dialogs are answered from the names queued in m_Files, and
// message boxes are collected in m_Boxes, so a test can run without a person and then check what
// was asked or reported. Saved files go to a temporary folder and are read back as bytes.
class FormDebugTest : public ::testing::Test
{
protected:
    QString PathOf(const char* szName) const { return QString::fromStdString((m_Dir / szName).string()); }

    // A file that cannot be opened gives an empty array, so a missing file shows up as a failed
    // check on its content.
    static QByteArray ReadAll(const QString& Path)
    {
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts with the RTF signature, closes its outermost group exactly at the end, nothing else.
    static void ExpectRtfDocument(const QByteArray& Rtf)
    {
        EXPECT_TRUE(Rtf.startsWith("{\\rtf1")) << Rtf.toStdString();
        EXPECT_TRUE(Rtf.endsWith('}')) << Rtf.toStdString();
        int nDepth = 0;
        // A backslash skips the next character, so escaped braces are not counted. In {a\}b} the
        // brace at index 3 is passed over and the group closes at index 5, the last one. Reaching
        // depth zero any earlier means something follows the document.
        for (qsizetype i = 0; i < Rtf.size(); ++i)
        {
            if (Rtf[i] == '\\')
                ++i;
            else if (Rtf[i] == '{')
                ++nDepth;
            else if (Rtf[i] == '}' && --nDepth == 0)
            {
                EXPECT_EQ(i, Rtf.size() - 1) << Rtf.toStdString();
            }
        }
        EXPECT_EQ(nDepth, 0) << Rtf.toStdString();
    }

    TMessageBoxRecorder m_Boxes;
    TFileDialogAnswers m_Files;
    TTempDir m_Dir;
    std::unique_ptr<TFormDebug> m_pForm = std::make_unique<TFormDebug>(nullptr);
};

} // namespace

TEST_F(FormDebugTest, StartsInTheTextViewWithTheTextPaneAboveThePicture)
{
    EXPECT_EQ(m_pForm->windowTitle(), QStringLiteral("Debug"));
    EXPECT_TRUE(m_pForm->windowFlags() & Qt::Window);
    EXPECT_FALSE(m_pForm->Image->isHidden());
    EXPECT_FALSE(m_pForm->RichEdit->isHidden());
    EXPECT_FALSE(m_pForm->RichEdit->isReadOnly());
    EXPECT_TRUE(m_pForm->RichEdit->font().bold());
    EXPECT_EQ(m_pForm->RichEdit->font().pixelSize(), 11);
    m_pForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pForm.get()));
    EXPECT_EQ(m_pForm->Image->geometry(), m_pForm->RichEdit->geometry());
    // The status bar takes 19 of the 402 pixels, which leaves 383 for the panes.
    EXPECT_EQ(m_pForm->centralWidget()->size(), QSize(419, 402 - m_pForm->StatusBar->height()));
    EXPECT_EQ(m_pForm->StatusBar->height(), 19);
    // Both panes fill the same area and neither is hidden, so only the stacking order decides
    // which is seen. childAt returns the innermost widget, which may be a child of the text pane;
    // hence the ancestor check.
    QWidget* pTop = m_pForm->centralWidget()->childAt(m_pForm->centralWidget()->rect().center());
    EXPECT_TRUE(pTop == m_pForm->RichEdit || m_pForm->RichEdit->isAncestorOf(pTop));
}

TEST_F(FormDebugTest, OnlyModeOneShowsThePictureAndSwitchingKeepsBothContents)
{
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    m_pForm->Image->setPixmap(picture);
    m_pForm->RichEdit->setPlainText(QStringLiteral("riga di prova"));

    struct TCase
    {
        int nMode;
        bool bImage;
    };
    // Mode 1 is tried twice to show that switching back and forth works. The values 2 and -1 show
    // that any mode other than 1 tried here gives the text view.
    for (const TCase& c : {TCase{1, true}, TCase{0, false}, TCase{1, true}, TCase{2, false}, TCase{-1, false}})
    {
        m_pForm->SetOpMode(c.nMode);
        EXPECT_EQ(m_pForm->Image->isHidden(), !c.bImage) << "mode " << c.nMode;
        EXPECT_EQ(m_pForm->RichEdit->isHidden(), c.bImage) << "mode " << c.nMode;
    }
    // The menu's two views.
    m_pForm->Images1->trigger();
    EXPECT_FALSE(m_pForm->Image->isHidden());
    EXPECT_TRUE(m_pForm->RichEdit->isHidden());
    m_pForm->ext1->trigger();
    EXPECT_TRUE(m_pForm->Image->isHidden());
    EXPECT_FALSE(m_pForm->RichEdit->isHidden());

    EXPECT_EQ(m_pForm->RichEdit->toPlainText(), QStringLiteral("riga di prova"));
    EXPECT_FALSE(m_pForm->Image->pixmap().isNull());
}

TEST_F(FormDebugTest, ClearingWhileThePictureIsShownEmptiesTheTextPane)
{
    m_pForm->RichEdit->setPlainText(QStringLiteral("da cancellare\nseconda riga"));
    // The text pane is hidden when it is cleared, so the action has to work on it whichever view
    // is open.
    m_pForm->Images1->trigger();
    m_pForm->ActionsClear->trigger();
    m_pForm->ext1->trigger();
    EXPECT_FALSE(m_pForm->RichEdit->isHidden());
    EXPECT_TRUE(m_pForm->RichEdit->toPlainText().isEmpty());
    EXPECT_TRUE(m_pForm->RichEdit->document()->isEmpty());
}

TEST_F(FormDebugTest, SaveAsWritesTheTextPaneAsRichText)
{
    const QString emptyPath = PathOf("vuoto.txt");
    const QString textPath = PathOf("testo.txt");
    {
        // The older content is longer than a short write might cover, so leftovers would show. The
        // block closes this file before the form writes to it.
        QFile existing(textPath);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("a much longer earlier content that must be replaced entirely");
    }
    // The names are used in order: the first save, with an empty pane, goes to emptyPath and the
    // second to textPath.
    m_Files.Names = {emptyPath, textPath};

    m_pForm->FileSaveAs->trigger();
    const QByteArray empty = ReadAll(emptyPath);
    ExpectRtfDocument(empty);
    EXPECT_NE(empty.indexOf("\\fonttbl"), -1) << empty.toStdString();

    m_pForm->RichEdit->setPlainText(QStringLiteral("prima riga {1}\nperché"));
    m_pForm->FileSaveAs->trigger();
    const QByteArray text = ReadAll(textPath);
    ExpectRtfDocument(text);
    // Braces in the text are written as \{ and \} because bare ones would open and close RTF
    // groups; the line break becomes \par.
    EXPECT_NE(text.indexOf("prima riga \\{1\\}\\par"), -1) << text.toStdString();
    EXPECT_NE(text.indexOf("perch\\'e9"), -1) << text.toStdString();
    EXPECT_NE(text.indexOf("\\b "), -1) << "the pane's bold font: " << text.toStdString();
    EXPECT_EQ(text.indexOf("earlier"), -1);

    ASSERT_EQ(m_Files.Requests.size(), 2u);
    EXPECT_TRUE(m_Files.Requests[0].bSave);
    EXPECT_EQ(m_Files.Requests[0].Filter, QStringLiteral("Ascii text file|*.txt"));
    EXPECT_EQ(m_Files.Requests[0].DefaultExt, QStringLiteral("*.txt"));
    EXPECT_TRUE(m_Boxes.Boxes.empty());
}

TEST_F(FormDebugTest, CancellingSaveAsWritesNothing)
{
    m_pForm->RichEdit->setPlainText(QStringLiteral("testo"));
    // An entry without a value stands for a cancelled dialog. The request is still recorded, which
    // proves that the dialog was reached.
    m_Files.Names = {std::nullopt};
    m_pForm->FileSaveAs->trigger();
    EXPECT_EQ(m_Files.Requests.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path()));
    EXPECT_TRUE(m_Boxes.Boxes.empty());
}

TEST_F(FormDebugTest, AFailedWriteShowsTheFileErrorAndChangesNothing)
{
    m_pForm->RichEdit->setPlainText(QStringLiteral("resta qui"));
    // The folder "manca" does not exist, so the file cannot be created. The last check shows that
    // saving does not create the folder either.
    const QString path = PathOf("manca/testo.txt");
    m_Files.Names = {path};
    m_pForm->FileSaveAs->trigger();

    ASSERT_EQ(m_Boxes.Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes.Boxes[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(m_Boxes.Boxes[0].Text.contains(path)) << m_Boxes.Boxes[0].Text.toStdString();
    EXPECT_EQ(m_pForm->RichEdit->toPlainText(), QStringLiteral("resta qui"));
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path()));
}
