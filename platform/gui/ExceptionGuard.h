// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <exception>
#include <functional>

/// The text an exception carries, as the user sees it (UTF-8 messages decoded).
QString ExceptionText(const std::exception& Error);

/// The application's default exception display: an error message box with the exception's message.
void ShowException(const std::exception& Error);

/// The display for an exception of unknown type, which carries no message of its own.
void ShowUnknownException();

/// Runs Body and shows any exception it raises with ShowException, so that no exception crosses a
/// Qt frame and the window stays usable. Returns true when Body finished without an exception.
bool RunGuarded(const std::function<void()>& Body);
