// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// File names on Windows: UTF-16 end to end. The 8-bit forms (the ANSI code page) cannot hold every
// name, so neither QFile::encodeName nor argv is used for them.
#include "Conversions.h"

#include <QCoreApplication>
#include <QStringList>

std::filesystem::path ToPath(const QString& FileName)
{
    return std::filesystem::path(FileName.toStdWString());
}

QString FromPath(const std::filesystem::path& Path)
{
    return QString::fromStdWString(Path.native());
}

std::filesystem::path ArgumentPath(char** /*argv*/, int nIndex)
{
    // Qt reads the UTF-16 command line and drops the same options it took out of argv, so the
    // indexes agree.
    return std::filesystem::path(QCoreApplication::arguments().value(nIndex).toStdWString());
}
