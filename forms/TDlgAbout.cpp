#include "TDlgAbout.h"

TDlgAbout* DlgAbout = nullptr;

TDlgAbout::TDlgAbout(QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("DlgAbout"));
}
