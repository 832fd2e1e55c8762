// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFormUtils.h"

#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "bank/commdefs.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SystemError.h"
#include "platform/text/TextConversions.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

// Supplies the windows with ready-made widgets, bank text as QString, whole-file saving, and the
// cursor and dialog of a long task. The functions keep no state of their own: they work on the
// widget, bank or dialog passed in, and the cursor helper on the application's override cursor.
// Tab order is built in two steps, first measuring where the controls stand and then linking the
// resulting list, so the layout must be final before the first step.
void TFormUtils::NameAndPlace(QWidget* pWidget, const char* szName, const QString& AccessibleName, int nLeft, int nTop,
                              int nWidth, int nHeight)
{
    pWidget->setObjectName(QString::fromLatin1(szName));
    pWidget->setAccessibleName(AccessibleName);
    pWidget->setGeometry(nLeft, nTop, nWidth, nHeight);
}

bool TFormUtils::IsEnterKey(const QKeyEvent* pEvent)
{
    return pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
}

QFrame* TFormUtils::MakePanel(QWidget* pParent, const QString& Name, const QString& AccessibleName,
                              bool bFillBackground)
{
    auto* pPanel = new QFrame(pParent);
    pPanel->setObjectName(Name);
    pPanel->setAccessibleName(AccessibleName);
    pPanel->setAutoFillBackground(bFillBackground);
    return pPanel;
}

void TFormUtils::CenterOnScreen(QWidget* pWindow)
{
    const QWidget* pOwner = pWindow->parentWidget();
    const QScreen* pScreen = pOwner != nullptr ? pOwner->screen() : pWindow->screen();
    if (pScreen == nullptr)
        pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return;
    // Moving a top-level window places the corner of its frame, so the frame's rectangle is
    // centred and not the client area's. With an available area of 1920 × 1040 at 0, 0 and a frame
    // of 800 × 600, the centre is 959, 519 and the corner lands at 560, 220.
    QRect frame = pWindow->frameGeometry();
    frame.moveCenter(pScreen->availableGeometry().center());
    pWindow->move(frame.topLeft());
}

QString TFormUtils::FieldText(const char16_t* pField)
{
    return FromUtf16(DBFieldText(pField));
}

QString TFormUtils::ViewText(std::u16string_view Text)
{
    return FromUtf16(Text);
}

QStringList TFormUtils::TopicNames(const TDataBanker& Bank)
{
    // The names as the file writes them: the code page's copies lose what it cannot hold.
    QStringList topics;
    for (const std::u16string& name : Bank.TopicNames())
        topics.append(ViewText(name));
    return topics;
}

bool TFormUtils::IsTrueFalseBank(const TDataBanker& Bank)
{
    const TVecQuestions& questions = Bank.GetQuestions();
    // The empty test is needed because all_of is true for an empty range, which would make a bank
    // without questions count as true/false.
    return !questions.empty() &&
           std::all_of(questions.begin(), questions.end(),
                       [](const TQuestion& Question) { return TQuizRules::IsTrueFalse(Question); });
}

void TFormUtils::SaveFile(const QString& FileName, const QByteArray& Bytes)
{
    try
    {
        // The view takes its length from Bytes, so NUL bytes inside the content are written too.
        WriteFileAtomically(QFile::encodeName(FileName).toStdString(),
                            std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
    }
    catch (const EWriteError& e)
    {
        // Both placeholders are filled in one arg call, so a file name that itself contains "%2"
        // is not taken for the place of the reason. Only EWriteError is reworded here; other
        // exceptions pass through unchanged.
        throw EFileError(QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                             .arg(FileName, QString::fromStdString(FileErrorItalian(e)))
                             .toStdString());
    }
}

QToolButton* TFormUtils::MakeSpeedButton(QWidget* pParent, const QString& Name, const QString& Hint,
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
    // For a glyph "open.png" the name looked up is "open-disabled.png". Without that drawing the
    // icon has only its normal image, and Qt derives the greyed one from it.
    if (QFileInfo::exists(disabled))
        icon.addFile(disabled, QSize(), QIcon::Disabled);
    if (!icon.isNull())
        pButton->setIcon(icon);
    else
        pButton->setText(Hint.left(1));
    return pButton;
}

void TFormUtils::WithBusyCursor(const std::function<void()>& Work)
{
    // Override cursors form a stack, so nested calls work as long as each push is matched by one
    // pop, on the normal path and in the catch block alike.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try
    {
        Work();
    }
    catch (...)
    {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TFormUtils::SetUpProgress(QProgressDialog& Dialog, const QString& Name, const QString& AccessibleName,
                               const QString& Label, int nShowAfterMs)
{
    Dialog.setObjectName(Name);
    Dialog.setWindowTitle(QStringLiteral("Brivola :"));
    Dialog.setLabelText(Label);
    Dialog.setAccessibleName(AccessibleName);
    Dialog.setCancelButtonText(QStringLiteral("Annulla"));
    Dialog.setWindowModality(Qt::WindowModal);
    // The task ends the dialog itself; reaching 100 % must not hide or reset it first.
    Dialog.setAutoClose(false);
    Dialog.setAutoReset(false);
    Dialog.setRange(0, 100);
    // The dialog waits out the delay on its own clock and shows only if the task is still going.
    Dialog.setMinimumDuration(nShowAfterMs);
    // Setting the minimum starts the dialog's clock, so this comes after the range and the delay
    // are in place.
    Dialog.setValue(0);
}

std::vector<QWidget*> TFormUtils::ReadingOrder(QWidget* pWindow)
{
    struct TPlaced
    {
        QWidget* pWidget;
        QRect Place;
    };
    std::vector<TPlaced> controls;
    // The test is isHidden and not isVisible, because before the window is first shown none of its
    // children is visible. Disabled controls stay in the list, so they have their place once
    // enabled. A control with a focus proxy is left out, as its focus goes to the proxy.
    for (QWidget* pChild : pWindow->findChildren<QWidget*>())
        if ((pChild->focusPolicy() & Qt::TabFocus) && !pChild->isWindow() && !pChild->isHidden() &&
            pChild->focusProxy() == nullptr)
            controls.push_back({pChild, QRect(pChild->mapTo(pWindow, QPoint(0, 0)), pChild->size())});
    // The sort by top edge lets each row be taken as one consecutive run of the list.
    std::sort(controls.begin(), controls.end(),
              [](const TPlaced& a, const TPlaced& b) { return a.Place.top() < b.Place.top(); });
    // A row starts at its topmost control and takes every control whose middle lies within that one's height.
    std::vector<QWidget*> order;
    for (std::size_t nRow = 0; nRow < controls.size();)
    {
        // This refers to a slot of the list, not to a copy: the sort below may put another control
        // there, so it is read only before that.
        const QRect& first = controls[nRow].Place;
        std::size_t nEnd = nRow + 1;
        // With a first control at top 10 and height 40, the bottom is 49. A control at top 20,
        // height 24 has its middle at 31 and joins the row; one at top 45, height 20 has its
        // middle at 54 and starts the next.
        while (nEnd < controls.size() && controls[nEnd].Place.center().y() <= first.bottom())
            ++nEnd;
        std::stable_sort(controls.begin() + static_cast<std::ptrdiff_t>(nRow),
                         controls.begin() + static_cast<std::ptrdiff_t>(nEnd),
                         [](const TPlaced& a, const TPlaced& b) { return a.Place.left() < b.Place.left(); });
        for (std::size_t i = nRow; i < nEnd; ++i)
            order.push_back(controls[i].pWidget);
        nRow = nEnd;
    }
    return order;
}

void TFormUtils::SetTabChain(const std::vector<QWidget*>& Controls)
{
    // Each call puts the second control right after the first, so the pairs must be linked front
    // to back. A list of fewer than two controls changes nothing.
    for (std::size_t i = 1; i < Controls.size(); ++i)
        QWidget::setTabOrder(Controls[i - 1], Controls[i]);
}
