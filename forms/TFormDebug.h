#pragma once

#include <QMainWindow>

// Placeholder until the window is built.
class TFormDebug : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormDebug(QWidget* pOwner);
};

/// The two diagnostic windows, created hidden by the main window.
extern TFormDebug* FormDebug[2];
