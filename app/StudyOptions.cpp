// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StudyOptions.h"

#include <string_view>

// Walks the arguments once and records where the values sit, as indexes into argv, so that the
// caller can fetch each text as the system passed it. Index 0, the program's own place, stands for
// "not given". What no option claims is the bank, and a second such argument is an error. An error
// does not stop the walk: a later one replaces an earlier one, and the checks for options that
// exclude each other come last.
TStudyOptions ParseStudyOptions(int argc, char** argv)
{
    TStudyOptions options;
    // An option that takes a value, as "--name value" or "--name=value"; true when argv[i] is it.
    auto valued = [&](int& i, std::string_view Name, const char* szWants, int& nArgument, bool& bJoined)
    {
        const std::string_view arg = argv[i];
        if (arg == Name)
        {
            // ++i steps over the value: with "--studio a.sqlite x.db" the index kept is 2, and the
            // loop goes on at 3 with the bank.
            if (i + 1 >= argc)
                options.Error = std::string("l'opzione ") + std::string(Name) + " vuole " + szWants;
            else
                nArgument = ++i;
            bJoined = false;
            return true;
        }
        // The size test comes first and keeps arg[Name.size()] in range; the '=' must follow the
        // name at once, so "--studios=x" is not taken for "--studio".
        if (arg.size() > Name.size() && arg.substr(0, Name.size()) == Name && arg[Name.size()] == '=')
        {
            if (arg.size() == Name.size() + 1)
                options.Error = std::string("l'opzione ") + std::string(Name) + " vuole " + szWants;
            nArgument = i;
            bJoined = true;
            return true;
        }
        return false;
    };
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == "--no-studio")
            options.bNoStudio = true;
        else if (arg == "--reset")
            options.bReset = true;
        else if (valued(i, "--studio", "il nome di un file", options.nStudioArgument, options.bStudioJoined) ||
                 valued(i, "--profilo", "il nome di un profilo", options.nProfileArgument, options.bProfileJoined))
            continue;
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
