#include "TFormDebug.h"

TFormDebug* FormDebug[2] = {nullptr, nullptr};

TFormDebug::TFormDebug(QWidget* pOwner) : QMainWindow(pOwner, Qt::Window)
{
}
