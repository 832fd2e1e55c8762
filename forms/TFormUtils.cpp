#include "TFormUtils.h"

#include "bank/TDataBanker.h"
#include "bank/commdefs.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SystemError.h"
#include "platform/gui/Conversions.h"

#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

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
    QRect frame = pWindow->frameGeometry();
    frame.moveCenter(pScreen->availableGeometry().center());
    pWindow->move(frame.topLeft());
}

QString TFormUtils::FieldText(const char16_t* pField)
{
    return FromUtf16(DBFieldText(pField));
}

QStringList TFormUtils::TopicNames(const TDataBanker& Bank)
{
    TVecStrings names;
    Bank.GetTopics(names);
    QStringList topics;
    for (const AnsiString& name : names)
        topics.append(QString::fromStdString(AnsiToUtf8(name)));
    return topics;
}

void TFormUtils::SaveFile(const QString& FileName, const QByteArray& Bytes)
{
    try
    {
        WriteFileAtomically(QFile::encodeName(FileName).toStdString(),
                            std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
    }
    catch (const EWriteError& e)
    {
        throw EFileError(QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                             .arg(FileName, QString::fromStdString(FileErrorItalian(e)))
                             .toStdString());
    }
}
