// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

/// What the command line says about the study history, and which argument names the bank:
/// "--studio FILE" (or "--studio=FILE") keeps the history in FILE, "--no-studio" keeps none,
/// "--profilo NOME" (or "--profilo=NOME") uses that profile's; the first other argument is the
/// bank. "--reset" is read here too, so that no option is taken for the bank.
struct TStudyOptions
{
    /// The argument (index into argv) that holds the history's file: the one after "--studio", or
    /// "--studio=FILE" itself; 0 for the user's own history.
    int nStudioArgument = 0;
    /// True when FILE is given as "--studio=FILE".
    bool bStudioJoined = false;
    bool bNoStudio = false;
    /// The argument that names the profile to use: the one after "--profilo", or "--profilo=NOME"
    /// itself; 0 for the one used last.
    int nProfileArgument = 0;
    /// True when the name is given as "--profilo=NOME".
    bool bProfileJoined = false;
    /// "--reset": start from the initial settings, forgetting the kept ones.
    bool bReset = false;
    /// The bank's argument; 0 for none.
    int nBankArgument = 0;
    /// A command line that cannot be followed, in Italian; empty when it can.
    std::string Error;
};

/// Reads argv[1..argc-1].
TStudyOptions ParseStudyOptions(int argc, char** argv);
