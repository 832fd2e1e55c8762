#pragma once

#include <QDialog>

// Placeholder until the window is built.
class TFormDBSearch : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDBSearch(QWidget* pOwner);
};

extern TFormDBSearch* FormDBSearch;
