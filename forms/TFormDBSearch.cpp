#include "TFormDBSearch.h"

TFormDBSearch* FormDBSearch = nullptr;

TFormDBSearch::TFormDBSearch(QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("FormDBSearch"));
}
