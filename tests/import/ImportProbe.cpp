// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// An update import as a program of its own that kills itself at a given step of committing its
// files, for the tests of what a killed import leaves.
// Usage: import_probe LIST BANK WITHDRAWN STEP (STEP 0: never killed). Prints the numbers' counts.
#include "import/TQuestionImport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace
{

int g_nStep = 0, g_nKillAt = 0;

int KillAtStep(TAtomicFile::TCommitStep)
{
    if (++g_nStep == g_nKillAt)
        std::raise(SIGKILL);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 64;
    g_nKillAt = std::atoi(argv[4]);
    TAtomicFile::SetCommitFault(&KillAtStep);
    TImportOptions options;
    options.Source = argv[1];
    options.Output = argv[2];
    options.NumbersFrom = options.Output;
    options.Withdrawn = argv[3];
    try
    {
        const auto summary = TQuestionImport::Run(options);
        std::cout << summary->nKept << " kept, " << summary->nNew << " new, " << summary->nWithdrawn << " withdrawn\n";
        return 0;
    }
    catch (const Exception& e)
    {
        std::cerr << e.Message() << "\n";
        return 1;
    }
}
