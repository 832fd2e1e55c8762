// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// save_file_probe FILE TEXT: saves TEXT as FILE the way the main window saves the error list, and
// prints the error box's text on failure. scripts/fault-sweep runs it under strace.

#include "forms/TFormUtils.h"
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs("usage: save_file_probe FILE TEXT\n", stderr);
        return 64;
    }
    try
    {
        TFormUtils::SaveFile(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]));
        return 0;
    }
    catch (const Exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
