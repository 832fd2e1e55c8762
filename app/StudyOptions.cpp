// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StudyOptions.h"

#include <string_view>

TStudyOptions ParseStudyOptions(int argc, char** argv)
{
    TStudyOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == "--no-studio")
            options.bNoStudio = true;
        else if (arg == "--reset")
            options.bReset = true;
        else if (arg == "--studio")
        {
            if (i + 1 >= argc)
                options.Error = "l'opzione --studio vuole il nome di un file";
            else
                options.nStudioArgument = ++i;
            options.bStudioJoined = false;
        }
        else if (arg.substr(0, 9) == "--studio=")
        {
            if (arg.size() == 9)
                options.Error = "l'opzione --studio vuole il nome di un file";
            options.nStudioArgument = i;
            options.bStudioJoined = true;
        }
        else if (arg == "--profilo")
        {
            if (i + 1 >= argc)
                options.Error = "l'opzione --profilo vuole il nome di un profilo";
            else
                options.nProfileArgument = ++i;
            options.bProfileJoined = false;
        }
        else if (arg.substr(0, 10) == "--profilo=")
        {
            if (arg.size() == 10)
                options.Error = "l'opzione --profilo vuole il nome di un profilo";
            options.nProfileArgument = i;
            options.bProfileJoined = true;
        }
        else if (options.nBankArgument == 0)
            options.nBankArgument = i;
        else
            options.Error =
                "si apre un solo archivio di domande alla volta: \"" + std::string(arg) + "\" \u00E8 di troppo";
    }
    if (options.bNoStudio && options.nStudioArgument > 0)
        options.Error = "--studio e --no-studio si escludono";
    else if (options.nProfileArgument > 0 && options.nStudioArgument > 0)
        options.Error = "--profilo e --studio si escludono";
    else if (options.nProfileArgument > 0 && options.bNoStudio)
        options.Error = "--profilo e --no-studio si escludono";
    return options;
}
