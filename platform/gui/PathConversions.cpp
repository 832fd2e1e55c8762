// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// File names on Linux: bytes, in the local 8-bit encoding where they are text.
#include "Conversions.h"

#include <QFile>

std::filesystem::path ToPath(const QString& FileName)
{
    return std::filesystem::path(QFile::encodeName(FileName).toStdString());
}

QString FromPath(const std::filesystem::path& Path)
{
    return QFile::decodeName(QByteArray::fromStdString(Path.string()));
}

std::filesystem::path ArgumentPath(char** argv, int nIndex)
{
    // The bytes given: decoded to text, a name that is not in the locale's encoding would lose them.
    return std::filesystem::path(argv[nIndex]);
}
