#include "TFormUtils.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QKeyEvent>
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
                             .arg(FileName, QString::fromStdString(e.Reason()))
                             .toStdString());
    }
}
