#include "TFormUtils.h"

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
