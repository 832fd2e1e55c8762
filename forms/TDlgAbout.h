#pragma once

#include <QDialog>

// Placeholder until the window is built.
class TDlgAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgAbout(QWidget* pOwner);
};

extern TDlgAbout* DlgAbout;
