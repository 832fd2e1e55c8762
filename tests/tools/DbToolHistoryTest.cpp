// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool history as a user runs it: a sheet into a history and back out, merges that add
// nothing twice, faults that name the line and write nothing, and the user's own history.
#include "ToolRunner.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace
{

// Four statements of our own in two topics.
std::filesystem::path WriteBank(const TTempDir& Dir)
{
    TFixtureDb db;
    db.Topics = {u"Segnali di pericolo", u"Precedenza"};
    // Gives the ids 10, 20, 30 and 40 with the topics 2, 1, 2 and 1. The sheets in these tests
    // refer to statements by these ids, and any other number, such as 99, is unknown to the bank.
    for (int i = 1; i <= 4; ++i)
        db.Questions.push_back(MakeQuestion(10 * i, i % 2 + 1));
    return db.Write(Dir / "banca.db");
}

// The rows differ on purpose: two times carry an offset and one is in UTC, the second row has no
// seconds, and the third leaves the guessed column empty. The expected export below depends on
// each of these values, and other tests count on exactly three answers.
const char SHEET[] = "quiz;quando;numero;esatta;modo;indovinata;secondi\n"
                     "scuola-1;2026-12-17T10:00:05+01:00;10;1;esame;0;5\n"
                     "scuola-1;2026-12-17T10:00:09+01:00;20;0;esame;1;\n"
                     "scuola-2;2026-12-18T18:30:00Z;40;1;argomento;;12\n";

} // namespace

TEST(DbToolHistory, SheetInAndOutAgainGivesTheSameLines)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    WriteFile(dir / "registro.csv", SHEET);
    // Nothing here creates the folder "a", so the import has to make it along with the history.
    const auto a = dir / "a" / "studio.sqlite", b = dir / "b.sqlite";
    TToolResult r = RunTool(
        {"history", "import", (dir / "registro.csv").string(), "--bank", bank.string(), "--studio", a.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out, "imported 3 answers, 0 already there\n");
    // The option is joined to its value with "=" here and given as two arguments elsewhere, so
    // both spellings are exercised.
    r = RunTool({"history", "export", (dir / "a.csv").string(), "--studio=" + a.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out, "exported 3 answers\n");
    const std::string exported = ReadFile(dir / "a.csv");
    const auto fingerprint = [&](int nLine)
    {
        std::size_t nStart = 0;
        for (int i = 0; i < nLine; ++i)
            nStart = exported.find('\n', nStart) + 1;
        return exported.substr(nStart + 28, 32);
    };
    // Times come out in UTC with milliseconds: 10:00:05+01:00 becomes 09:00:05.000Z. An empty
    // guess is written as 0, whereas empty seconds stay empty, since no time is known and 0 would
    // be a measurement.
    EXPECT_EQ(exported, "quando;numero;impronta;esatta;indovinata;modo;quiz;secondi;spunte;minuti;scaduto;profilo\n"
                        "2026-12-17T09:00:05.000Z;10;" +
                            fingerprint(1) +
                            ";1;0;esame;scuola-1;5;;;0;\n"
                            "2026-12-17T09:00:09.000Z;20;" +
                            fingerprint(2) +
                            ";0;1;esame;scuola-1;;;;0;\n"
                            "2026-12-18T18:30:00.000Z;40;" +
                            fingerprint(3) + ";1;0;argomento;scuola-2;12;;;0;\n");

    // Into an empty history and out again; then the same sheet once more adds nothing.
    r = RunTool({"history", "import", (dir / "a.csv").string(), "--bank", bank.string(), "--studio", b.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    r = RunTool({"history", "export", (dir / "b.csv").string(), "--studio", b.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(ReadFile(dir / "b.csv"), exported);
    // The two sheets order their columns differently and write the same moments with different
    // offsets, yet both must be recognised as the three answers already stored.
    for (const auto& sheet : {dir / "a.csv", dir / "registro.csv"})
    {
        r = RunTool({"history", "import", sheet.string(), "--bank", bank.string(), "--studio", b.string()});
        EXPECT_EQ(r.Out, "imported 0 answers, 3 already there\n") << r.Err;
    }
}

TEST(DbToolHistory, AFaultNamesTheLineAndWritesNothing)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    const auto studio = dir / "studio.sqlite";
    WriteFile(dir / "buono.csv", SHEET);
    ASSERT_EQ(RunTool({"history", "import", (dir / "buono.csv").string(), "--bank", bank.string(), "--studio",
                       studio.string()})
                  .nExit,
              0);
    // Taken after a successful import, so the comparison below is against a history with real
    // content and not an empty one.
    const std::string before = ReadFile(studio);
    // The first two lines are good and new: they are not written either.
    WriteFile(dir / "rotto.csv", "quiz;quando;numero;esatta;modo\n"
                                 "x;2026-12-19T10:00:00Z;10;1;esame\n"
                                 "x;2026-12-19T10:00:01Z;30;1;esame\n"
                                 "x;2026-12-19T10:00:02Z;99;1;esame\n");
    const TToolResult r = RunTool(
        {"history", "import", (dir / "rotto.csv").string(), "--bank", bank.string(), "--studio", studio.string()});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.Err, "brivo-dbtool history: " + (dir / "rotto.csv").string() +
                         ": riga 4: «numero» non è nel database indicato: «99»\n");
    EXPECT_EQ(ReadFile(studio), before);
    // SQLite can keep committed rows in a -wal file beside the database, so unchanged bytes in the
    // main file don't prove that nothing was added. Exporting reads the history as the tool sees
    // it, and the date searched for occurs only in the faulty sheet.
    ASSERT_EQ(RunTool({"history", "export", (dir / "dopo.csv").string(), "--studio", studio.string()}).nExit, 0);
    EXPECT_EQ(ReadFile(dir / "dopo.csv").find("2026-12-19"), std::string::npos);

    // A file that is not a history is left as it was.
    WriteFile(dir / "appunti.sqlite", "le mie note");
    const TToolResult foreign = RunTool({"history", "import", (dir / "buono.csv").string(), "--bank", bank.string(),
                                         "--studio", (dir / "appunti.sqlite").string()});
    EXPECT_EQ(foreign.nExit, 1);
    EXPECT_NE(foreign.Err.find("non è una storia dei progressi di Brivola"), std::string::npos) << foreign.Err;
    EXPECT_EQ(ReadFile(dir / "appunti.sqlite"), "le mie note");
    // SQLite creates a missing database by default when it opens one, so a mistyped path could
    // leave an empty history behind. Neither that file nor the sheet may appear.
    const TToolResult missing =
        RunTool({"history", "export", (dir / "x.csv").string(), "--studio", (dir / "manca.sqlite").string()});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "manca.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.csv"));
}

// No output names an input: the sheet never replaces the history it comes from, nor its journal,
// and a damaged history is refused before anything is written into it.
TEST(DbToolHistory, NeitherAnOutputOverItsInputNorAWriteIntoADamagedHistory)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    const auto studio = dir / "studio.sqlite";
    WriteFile(dir / "registro.csv", SHEET);
    ASSERT_EQ(RunTool({"history", "import", (dir / "registro.csv").string(), "--bank", bank.string(), "--studio",
                       studio.string()})
                  .nExit,
              0);
    std::filesystem::create_symlink(studio, dir / "collegamento.sqlite");
    const std::string before = ReadFile(studio);
    // Four ways to hit the history: its own name, the write-ahead log SQLite keeps beside it, a
    // symbolic link to it, and a path that differs only in spelling.
    for (const auto& out :
         {studio, dir / "studio.sqlite-wal", dir / "collegamento.sqlite", dir / "." / "studio.sqlite"})
    {
        SCOPED_TRACE(out.string());
        const TToolResult r = RunTool({"history", "export", out.string(), "--studio", studio.string()});
        EXPECT_EQ(r.nExit, 1);
        EXPECT_NE(r.Err.find("nulla è stato scritto"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFile(studio), before);
    }
    // An unrelated output still works, which shows that the refusals came from the names and that
    // the history is still readable.
    EXPECT_EQ(RunTool({"history", "export", (dir / "fuori.csv").string(), "--studio", studio.string()}).Out,
              "exported 3 answers\n");

    // A page in the middle of a history overwritten with other bytes.
    std::string bytes;
    {
        const auto big = dir / "grande.sqlite";
        std::string sheet = "quiz;quando;numero;esatta;modo\n";
        // Makes 100 quizzes of 30 lines, with the ids cycling through the bank's four. For
        // example, i = 31 gives quiz q1 and id 40. The volume is there to make the file span many
        // pages.
        for (int i = 0; i < 3000; ++i)
            sheet += "q" + std::to_string(i / 30) + ";2026-12-17T10:00:00Z;" + std::to_string(10 * (i % 4 + 1)) +
                     ";1;esame\n";
        WriteFile(dir / "molte.csv", sheet);
        ASSERT_EQ(RunTool({"history", "import", (dir / "molte.csv").string(), "--bank", bank.string(), "--studio",
                           big.string()})
                      .nExit,
                  0);
        bytes = ReadFile(big);
        // The block overwritten next is the fifth of 4096 bytes, so more than eight are required
        // to keep it away from both the start and the end of the file.
        ASSERT_GT(bytes.size(), 8u * 4096);
        // Changes bytes 16384 to 20479 and leaves the header at the start intact, so the file
        // still looks like a SQLite database and the damage has to be found further in.
        for (std::size_t i = 0; i < 4096; ++i)
            bytes[4 * 4096 + i] = static_cast<char>(i * 37 % 251);
        WriteFile(big, bytes);
        const TToolResult r = RunTool(
            {"history", "import", (dir / "registro.csv").string(), "--bank", bank.string(), "--studio", big.string()});
        EXPECT_EQ(r.nExit, 1);
        EXPECT_NE(r.Err.find("il file è danneggiato"), std::string::npos) << r.Err;
        // Compared with the damaged bytes, not the original ones: the tool must neither add the
        // answers nor try to repair the file.
        EXPECT_EQ(ReadFile(big), bytes);
    }
}

// What a sheet holds reaches the terminal bounded and escaped: no escape sequence of a field
// clears the screen or sets the title.
TEST(DbToolHistory, FieldsReachTheTerminalBoundedAndEscaped)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    // The mode field holds the sequences that clear a screen and set a terminal title, followed by
    // 10000 letters. It is not a known mode, so the error has a reason to quote it.
    WriteFile(dir / "ostile.csv", "quiz;quando;numero;esatta;modo\n"
                                  "x;2026-12-19T10:00:00Z;10;1;\x1B[2J\x1B]0\x07" +
                                      std::string(10000, 'e') + "\n");
    const TToolResult r = RunTool({"history", "import", (dir / "ostile.csv").string(), "--bank", bank.string(),
                                   "--studio", (dir / "studio.sqlite").string()});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.Err.find('\x1B'), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\x07'), std::string::npos) << r.Err;
    // The limit covers the whole message, including the path of the sheet, so the long field has
    // to be cut and not merely escaped.
    EXPECT_LT(r.Err.size(), 400u) << r.Err;
    // The doubled backslash looks for the visible text \x1B[2J, proving that the sequence is shown
    // in escaped form and not silently dropped.
    EXPECT_NE(r.Err.find("\\x1B[2J"), std::string::npos) << r.Err;
}

// A sheet's line far longer than any sheet's is refused as soon as it is seen, within a small
// memory bound: ulimit -v, or in a build with AddressSanitizer (which reserves far more address
// space than any limit would allow) its own bound on the resident memory.
TEST(DbToolHistory, AHugeLineIsRefusedWithinASmallMemoryBound)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    {
        // The inner block closes the stream, so the sheet is completely written before the child
        // process opens it.
        std::ofstream sheet(dir / "enorme.csv", std::ios::binary);
        sheet << "quiz;quando;numero;esatta;modo\n";
        // 64 blocks of 1 MiB without a newline form a single second line of 64 MiB. Every byte is
        // a separator, so splitting it all into strings of 32 bytes each would take about 2 GiB,
        // far over the limit.
        const std::string block(1 << 20, ';');
        for (int i = 0; i < 64; ++i)
            sheet << block;
    }
    const std::string command = std::string(BRIVO_DBTOOL) + " history import " + (dir / "enorme.csv").string() +
                                " --bank " + bank.string() + " --studio " + (dir / "studio.sqlite").string();
#if defined(__SANITIZE_ADDRESS__)
    const std::string bounded = "ASAN_OPTIONS=hard_rss_limit_mb=400:detect_leaks=0 " + command;
#else
    // The shell counts this limit in KiB, so it is roughly 586 MiB. It is set in the shell that
    // starts the tool and does not touch the test process.
    const std::string bounded = "ulimit -v 600000 && " + command;
#endif
    const TChildResult r = RunChild("/bin/sh", {"-c", bounded});
    // Exit code 1 with a message naming the line means that the tool refused the sheet itself.
    // Running out of memory would end it in another way.
    EXPECT_EQ(r.nExit, 1) << r.Err.substr(0, 2000);
    EXPECT_NE(r.Err.find("riga 2: più "), std::string::npos) << r.Err.substr(0, 2000);
}

TEST(DbToolHistory, UsesTheUsersOwnHistoryUnlessTold)
{
    TTempDir dir;
    const auto bank = WriteBank(dir);
    WriteFile(dir / "registro.csv", SHEET);
    const char* szSaved = std::getenv("XDG_DATA_HOME");
    // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = szSaved ? szSaved : "";
    ::setenv("XDG_DATA_HOME", (dir / "dati").c_str(), 1);
    // Both results are kept and checked only after the variable is restored. An ASSERT between
    // here and there would return early and leave later tests with the temporary folder as their
    // data home.
    const TToolResult r = RunTool({"history", "import", (dir / "registro.csv").string(), "--bank", bank.string()});
    const TToolResult out = RunTool({"history", "export", (dir / "fuori.csv").string()});
    if (szSaved)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.nExit, 0) << r.Err;
    EXPECT_TRUE(std::filesystem::exists(dir / "dati" / "brivola" / "studio.sqlite"));
    EXPECT_EQ(out.Out, "exported 3 answers\n") << out.Err;
}

TEST(DbToolHistory, WrongUsage)
{
    // None of the named files exists, so these messages also show that the arguments are checked
    // before any file is opened.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"history"}, "missing 'export' or 'import'"},
        {{"history", "merge", "x.csv"}, "history does 'export' or 'import', not 'merge'"},
        {{"history", "import", "x.csv"}, "missing --bank BANK.db"},
        {{"history", "export"}, "missing OUT.csv"},
        {{"history", "export", "a.csv", "b.csv"}, "unexpected argument 'b.csv'"},
        {{"history", "export", "a.csv", "--bank", "b.db"}, "--bank is for history import"},
        {{"history", "export", "a.csv", "--studio"}, "option '--studio' needs an argument"},
    };
    for (const auto& [args, message] : cases)
    {
        const TToolResult r = RunTool(args);
        EXPECT_EQ(r.nExit, 64);
        EXPECT_EQ(r.Err, "brivo-dbtool history: " + message + "\nTry 'brivo-dbtool history --help'.\n");
    }
    const TToolResult help = RunTool({"history", "--help"});
    EXPECT_EQ(help.nExit, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // help begins with the usage line.
    EXPECT_EQ(help.Out.rfind("Usage: brivo-dbtool history export OUT.csv", 0), 0u);
}
