// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExceptionGuard.h"

#include "Dialogs.h"

#include <QCoreApplication>
#include <new>
#include <stdexcept>

// Turns exceptions into error message boxes around a guarded call. RunGuarded runs the body and
// hands a caught std::exception to ShowException, which takes the box's text from ExceptionText.
// An exception of any other type is first given a message as a runtime_error, so both kinds end in
// the same box.
QString ExceptionText(const std::exception& Error)
{
    // what() of a bad_alloc is the library's own wording, so it must be replaced before the
    // general case.
    if (dynamic_cast<const std::bad_alloc*>(&Error))
        return QStringLiteral("Memoria insufficiente");
    return QString::fromUtf8(Error.what());
}

void ShowException(const std::exception& Error)
{
    TMessageBoxRequest request;
    request.Title =
        QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Brivola") : QCoreApplication::applicationName();
    request.Text = ExceptionText(Error);
    request.Icon = TMsgIcon::Error;
    ShowMessageBox(request);
}

void ShowUnknownException()
{
    ShowException(std::runtime_error("Errore imprevisto: l'operazione non \u00E8 stata completata"));
}

bool RunGuarded(const std::function<void()>& Body)
{
    try
    {
        Body();
        return true;
    }
    catch (const std::exception& e)
    {
        ShowException(e);
    }
    catch (...)
    {
        ShowUnknownException();
    }
    return false;
}
