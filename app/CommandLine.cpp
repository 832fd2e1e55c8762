// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <string_view>

namespace
{

// Answers the command lines that need nothing but a text on the terminal. The first argument alone
// decides, compared exactly, and the result tells the caller how to go on: nullopt means start the
// program, a number is the exit status to end with. Both texts are constants, and the version is
// joined into its line as a string literal.
constexpr std::string_view HELP = R"(Uso: brivo [OPZIONE]... [ARCHIVIO]
Quiz per l'esame di teoria della patente. Apre l'archivio di domande ARCHIVIO (un file .db)
se indicato, altrimenti l'ultimo aperto, se c'è ancora; le impostazioni sono quelle dell'ultima
volta.

      --reset        parte dalle impostazioni iniziali, dimenticando quelle salvate
      --studio FILE  ricorda i progressi in FILE invece che nella storia dell'utente
                     ($XDG_DATA_HOME/brivola/studio.sqlite, di solito ~/.local/share/brivola/)
      --no-studio    non ricorda i progressi (uso portatile, prove)
      --profilo NOME usa il profilo NOME (creato se non c'è ancora): ogni profilo ha i suoi
                     progressi; senza, quello usato l'ultima volta
  -h, --help         mostra questo aiuto ed esce
      --version      mostra la versione e la licenza ed esce

Guida completa: man brivo, o il tasto F1 nel programma.
Segnalazioni: https://github.com/brivola/brivola/issues
)";

constexpr std::string_view LICENCE = R"(Copyright 2026 The Brivola authors
Licenza GPL-3.0 o successiva: GNU GPL versione 3 o successiva <https://www.gnu.org/licenses/gpl-3.0.html>.
Questo è software libero: si può modificarlo e ridistribuirlo.
Non c'è ALCUNA GARANZIA, nei limiti consentiti dalla legge.
)";

} // namespace

std::optional<int> RunInfoOption(int argc, char** argv, std::ostream& Out)
{
    if (argc < 2)
        return std::nullopt;
    // Later arguments are not looked at: "--reset --help" gives nullopt here.
    const std::string_view Option = argv[1];
    if (Option == "--help" || Option == "-h")
        Out << HELP;
    else if (Option == "--version")
        Out << "Brivola " BRIVO_VERSION "\n" << LICENCE;
    else
        return std::nullopt;
    // Flushed before the stream is tested, so that a write that fails only when the buffer
    // empties, as on a full disk, gives 1 and not 0.
    Out.flush();
    return Out ? 0 : 1;
}
