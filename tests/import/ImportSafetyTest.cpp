// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What an import must never do to the user's files, and how it words what it refuses.
#include "ImportTestSupport.h"
#include "bank/TDataBanker.h"
#include "bank/TDbFileWriter.h"
#include "import/TQuestionImport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "support/ChildProcess.h"
#include "support/DbFixture.h"
#include "support/FullDisk.h"
#include "support/ImportFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

// Gives the message of a refused source, or a fixed text when it is read without complaint. A test
// that expects a refusal then fails with a readable comparison. Exceptions of other types pass
// through and fail the test by themselves.
std::string SourceError(const std::filesystem::path& Source)
{
    try
    {
        TQuestionImport::ReadSource(Source);
    }
    catch (const Exception& e)
    {
        return e.Message();
    }
    return "(no error)";
}

// Lists the entries directly in Folder whose names start with ".brivo-", the prefix of the
// temporary files a commit writes. rfind with position 0 can match at the start alone, so it
// serves as a test for the prefix.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& Folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        if (entry.path().filename().string().rfind(".brivo-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// An earlier bank made from the small list, the list then changed so that an update keeps some
// numbers and withdraws one, and an earlier withdrawn list.
class ImportUpdate : public ::testing::Test
{
protected:
    // The order of these members matters: the list and both paths are built from Dir, which has to
    // exist first.
    TTempDir Dir;
    std::filesystem::path List = WriteSmallList(Dir.Path());
    std::filesystem::path Bank = Dir / "banca.db", Withdrawn = Dir / "ritirati.txt";
    // 99 is a number the small list never had. An untouched withdrawn list can thus be told from
    // the "3\n" that the update writes.
    std::string OldBank, OldWithdrawn = "99\n";

    // The first import numbers the statements 1 to 8. The third is then reworded, so the update
    // keeps 7, adds one and withdraws number 3. OldBank is read before the list changes and is
    // what the failure tests compare with.
    void SetUp() override
    {
        TImportOptions first;
        first.Source = List;
        first.Output = Bank;
        ASSERT_TRUE(TQuestionImport::Run(first));
        OldBank = ReadBytes(Bank);
        WriteBytes(Withdrawn, OldWithdrawn);
        std::string json = ReadBytes(List);
        // 17 is the length of "Conviene moderare", so just those words are exchanged.
        json.replace(json.find("Conviene moderare"), 17, "Bisogna moderare");
        WriteBytes(List, json);
    }
    // The everyday update in place: the bank is both the source of the numbers and the output. A
    // run must therefore finish reading it before replacing it, and a failure must not cost the
    // user the old one.
    TImportOptions Update() const
    {
        TImportOptions options;
        options.Source = List;
        options.Output = Bank;
        options.NumbersFrom = Bank;
        options.Withdrawn = Withdrawn;
        return options;
    }
};

TEST_F(ImportUpdate, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten)
{
    std::filesystem::create_symlink(List, Dir / "collegamento.json");
    std::filesystem::create_symlink(Dir / "nuovo.db", Dir / "pendente.db"); // dangling: names a file to be
    WriteBytes(Dir / "argomenti.txt", "# nessuna riga\n");
    const std::string listBytes = ReadBytes(List);
    struct TCase
    {
        const char* szName;
        // A plain function pointer, to which lambdas without captures convert. That is why the
        // folder is passed as a parameter and not captured.
        void (*Change)(TImportOptions& Options, const std::filesystem::path& Dir);
        std::string Expected;
    };
    const TCase cases[] = {
        {"-o the list", [](TImportOptions& o, const std::filesystem::path&) { o.Output = o.Source; },
         "lo stesso file è il database da scrivere e il file da importare"},
        {"-o a link to the list",
         [](TImportOptions& o, const std::filesystem::path& d) { o.Output = d / "collegamento.json"; },
         "lo stesso file è il database da scrivere e il file da importare"},
        {"--withdrawn the earlier bank",
         [](TImportOptions& o, const std::filesystem::path& d)
         {
             // Moves the output elsewhere first. In Update() the earlier bank is also the output,
             // and the clash of output and withdrawn list would be named instead of the one this
             // case is about.
             o.Output = d / "nuovo.db";
             o.Withdrawn = o.NumbersFrom;
         },
         "lo stesso file è l'elenco dei numeri ritirati (--withdrawn) e il database precedente (--numbers-from)"},
        {"--withdrawn the list", [](TImportOptions& o, const std::filesystem::path&) { o.Withdrawn = o.Source; },
         "lo stesso file è l'elenco dei numeri ritirati (--withdrawn) e il file da importare"},
        {"--withdrawn the new bank, through ./",
         [](TImportOptions& o, const std::filesystem::path&)
         { o.Withdrawn = o.Output.parent_path() / "." / "banca.db"; },
         "lo stesso file è il database da scrivere e l'elenco dei numeri ritirati (--withdrawn)"},
        {"-o and --withdrawn one file not yet there",
         [](TImportOptions& o, const std::filesystem::path& d)
         {
             // Neither name leads to an existing file, so there is no file whose identity could be
             // compared. The link has to be followed to its target to see that both would write
             // nuovo.db.
             o.Output = d / "nuovo.db";
             o.Withdrawn = d / "pendente.db";
         },
         "lo stesso file è il database da scrivere e l'elenco dei numeri ritirati (--withdrawn)"},
        {"--topics the output",
         [](TImportOptions& o, const std::filesystem::path& d)
         {
             o.Topics = d / "argomenti.txt";
             o.Output = d / "argomenti.txt";
             // Drops the two options this case does not need, so the topics table and the output
             // are the only names that meet in one file.
             o.NumbersFrom.reset();
             o.Withdrawn.reset();
         },
         "lo stesso file è il database da scrivere e la tabella degli argomenti (--topics)"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        TImportOptions options = Update();
        c.Change(options, Dir.Path());
        EXPECT_NE(ErrorOf(options).find(c.Expected), std::string::npos) << ErrorOf(options);
        // A refusal has to come before any write, so after each case the list, bank, withdrawn
        // list and topics table are compared with their first contents, and nuovo.db must not have
        // appeared.
        EXPECT_EQ(ReadBytes(List), listBytes);
        EXPECT_EQ(ReadBytes(Bank), OldBank);
        EXPECT_EQ(ReadBytes(Withdrawn), OldWithdrawn);
        EXPECT_EQ(ReadBytes(Dir / "argomenti.txt"), "# nessuna riga\n");
        EXPECT_FALSE(std::filesystem::exists(Dir / "nuovo.db"));
    }
    // The earlier bank may be the output: it is read before it is replaced.
    const auto summary = TQuestionImport::Run(Update());
    // Comes after the loop because it replaces the bank the cases compare with. The withdrawn list
    // is then "3\n": it is written anew for this update and the earlier 99 is not carried over.
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->nKept, 7u);
    EXPECT_EQ(ReadBytes(Withdrawn), "3\n");
}

// The commit steps of one run, counted; the one numbered g_nFailAt fails (or stops the process).
int g_nStep = 0, g_nFailAt = 0;

// Returns an errno value to make the step fail, or 0 to let it go ahead. Steps count from 1, so
// with g_nFailAt at 0 nothing fails and the function merely counts.
int FailOneStep(TAtomicFile::TCommitStep)
{
    return ++g_nStep == g_nFailAt ? ENOSPC : 0;
}

TEST_F(ImportUpdate, AFailureAtAnyCommitStepLeavesBankAndWithdrawnListAsTheyWere)
{
    // A run without failures, for the number of steps and the new files.
    TTempDir clean;
    // The trial run works on a copy, pictures included, so the fixture's own bank and withdrawn
    // list are still the old ones when the failing runs start.
    std::filesystem::copy(Dir.Path(), clean.Path(), std::filesystem::copy_options::recursive);
    g_nStep = 0;
    g_nFailAt = 0;
    TAtomicFile::SetCommitFault(&FailOneStep);
    TImportOptions options = Update();
    options.Source = clean / "list.json";
    options.Output = clean / "banca.db";
    options.NumbersFrom = options.Output;
    options.Withdrawn = clean / "ritirati.txt";
    ASSERT_TRUE(TQuestionImport::Run(options));
    const int nSteps = g_nStep;
    const std::string newBank = ReadBytes(clean / "banca.db"), newWithdrawn = ReadBytes(clean / "ritirati.txt");
    EXPECT_GE(nSteps, 6); // two files: sync, close and rename each, and a link where the file has no name yet
    // If the update gave the same bytes, the comparisons with OldBank below would pass even for a
    // bank that had been replaced.
    ASSERT_NE(newBank, OldBank);

    // The loop counts with the global that FailOneStep reads, so each round moves the failure on
    // by one step without further setting up.
    for (g_nFailAt = 1; g_nFailAt <= nSteps; ++g_nFailAt)
    {
        SCOPED_TRACE("failing commit step " + std::to_string(g_nFailAt));
        // The step counter runs on across imports and has to start from 0 for each of them, or the
        // chosen step would not be the one that fails.
        g_nStep = 0;
        // Kept in a variable, because a second call for the message would run another import with
        // the counter already past the failing step.
        const std::string error = ErrorOf(Update());
        EXPECT_NE(error.find("spazio esaurito sul disco"), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(Bank), OldBank);
        EXPECT_EQ(ReadBytes(Withdrawn), OldWithdrawn);
        EXPECT_EQ(TemporaryFiles(Dir.Path()), std::vector<std::string>());
    }
    // A withdrawn list that did not exist before is not there after a failure either.
    std::filesystem::remove(Withdrawn);
    // Fails the last step, when the most has already been done: a withdrawn list put in place
    // earlier in the commit has to be taken away again, as there is no old one to put back.
    g_nFailAt = nSteps;
    g_nStep = 0;
    EXPECT_NE(ErrorOf(Update()), "(no error)");
    EXPECT_FALSE(std::filesystem::exists(Withdrawn));
    EXPECT_EQ(ReadBytes(Bank), OldBank);
    // The hook is static and would otherwise stay in force for the run below and for later tests
    // in this process.
    TAtomicFile::SetCommitFault(nullptr);

    ASSERT_TRUE(TQuestionImport::Run(Update()));
    // After all those failures the update still gives the bytes of the undisturbed run, so nothing
    // they left behind affects numbering or contents.
    EXPECT_EQ(ReadBytes(Bank), newBank);
    EXPECT_EQ(ReadBytes(Withdrawn), newWithdrawn);
}

TEST_F(ImportUpdate, AKilledImportNeverLeavesANewBankWithTheOldWithdrawnList)
{
    // The same update, run by a process that kills itself at commit step N, for each N in turn.
    std::string newBank, newWithdrawn;
    // Has no end condition of its own: it stops at the first N beyond the last commit step, where
    // the probe is not killed and exits with 0.
    for (int nKillAt = 1;; ++nKillAt)
    {
        SCOPED_TRACE("killed at commit step " + std::to_string(nKillAt));
        // Both files go back to their old contents, since the rerun at the end of each round
        // completes the update.
        WriteBytes(Bank, OldBank);
        WriteBytes(Withdrawn, OldWithdrawn);
        const TChildResult r =
            RunChild(BRIVO_IMPORT_PROBE, {List.string(), Bank.string(), Withdrawn.string(), std::to_string(nKillAt)});
        if (r.nExit == 0)
        {
            newBank = ReadBytes(Bank);
            newWithdrawn = ReadBytes(Withdrawn);
            EXPECT_GE(nKillAt, 6);
            break;
        }
        // A child ended by a signal is reported as 128 plus the signal's number; SIGKILL is 9, so
        // 137 is expected. Any other code means that the probe failed by itself, and its error
        // output is shown.
        ASSERT_EQ(r.nExit, 128 + 9) << r.Err;
        ASSERT_LT(nKillAt, 20);
        const std::string bank = ReadBytes(Bank), withdrawn = ReadBytes(Withdrawn);
        // The bank is replaced only after the withdrawn numbers are safe.
        if (bank != OldBank)
        {
            // The reverse is allowed: a new withdrawn list beside the old bank does no harm, as
            // the next run starts from the old numbers and writes the list again. A new bank
            // beside the old list would lose the withdrawn numbers, since the bank they came from
            // is gone.
            EXPECT_NE(withdrawn, OldWithdrawn);
        }
        // Whatever the kill left, the same command run again completes the update, numbers and all.
        const TChildResult again =
            RunChild(BRIVO_IMPORT_PROBE, {List.string(), Bank.string(), Withdrawn.string(), "0"});
        EXPECT_EQ(again.nExit, 0) << again.Err;
        EXPECT_EQ(ReadBytes(Withdrawn), "3\n");
        // These counts need the old bank as the source of the numbers. Starting from the new one,
        // a run would keep all 8 and withdraw none, so the kill must not come after the bank was
        // replaced. Adding a commit step behind that replacement would break this check.
        EXPECT_EQ(again.Out, "7 kept, 1 new, 1 withdrawn\n");
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            if (entry.path().filename().string().rfind(".brivo-", 0) == 0)
                std::filesystem::remove(entry.path()); // a named temporary of a killed process
    }
    EXPECT_EQ(newWithdrawn, "3\n");
}

TEST_F(ImportUpdate, ADamagedEarlierBankIsRefusedNamingTheDamage)
{
    struct TCase
    {
        const char* szName;
        std::string Bytes;
        std::string Expected;
    };
    // The same bank in the first format, as banks imported before the second one are.
    std::string oldBank1;
    {
        TDataBanker earlier;
        ASSERT_TRUE(earlier.Load(Bank));
        TVecInt all;
        earlier.SelectSequential(all, earlier.GetRecordCount());
        TVecDBRecords records;
        earlier.CopyRecords(all, records);
        auto pHeader = NewDbHeader();
        // The header states how many records follow and is checked against the file on reading, so
        // it has to match what is written.
        pHeader->nRecords = static_cast<int32_t>(records.size());
        TDbFileWriter writer(Dir / "primo.db", *pHeader);
        writer.Write(records.data(), records.size());
        // Must come before the file is read back, as the writer puts its file in place on commit.
        writer.Commit();
        oldBank1 = ReadBytes(Dir / "primo.db");
    }
    std::string longerHeader = oldBank1;
    const int32_t nMore = 9;
    // Overwrites the record count in the header with 9 while the file still holds 8 records, which
    // gives the second case its contradiction.
    std::memcpy(&longerHeader[512], &nMore, sizeof nMore);
    // In the first case the cut takes 100 bytes off the last record and leaves 28596 of it, the
    // figure in the message. The cut at 1000 bytes falls inside the header. For the second format
    // the message is compared only in its general part.
    const TCase cases[] = {
        {"a partial last record", oldBank1.substr(0, oldBank1.size() - 100),
         "database danneggiato: 28596 byte dopo l'ultimo record intero, un record tagliato"},
        {"fewer records than the header says", longerHeader,
         "database danneggiato: l'intestazione dice 9 record ma il file ne contiene 8 interi"},
        {"a header cut short", oldBank1.substr(0, 1000), "database danneggiato: l'intestazione è incompleta"},
        {"a bank of the second format cut short", OldBank.substr(0, OldBank.size() - 100), "database danneggiato"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        WriteBytes(Bank, c.Bytes);
        EXPECT_NE(ErrorOf(Update()).find(c.Expected), std::string::npos) << ErrorOf(Update());
        // The damaged bank is also the output here. It has to stay as it is, because replacing it
        // would destroy whatever could still be recovered from it.
        EXPECT_EQ(ReadBytes(Bank), c.Bytes);
        EXPECT_EQ(ReadBytes(Withdrawn), OldWithdrawn);
    }
}

TEST(ImportSafety, LinksMayNotLeadOutOfTheListsFolder)
{
    TTempDir dir, elsewhere;
    // The list gets a folder of its own below dir, so the output lies outside it and "inside the
    // list's folder" differs from "inside the test's folder".
    const std::filesystem::path list = WriteSmallList(dir / "elenco");
    WriteBytes(elsewhere / "segreta.png", DrawnFigure(5));
    TImportOptions options;
    options.Source = list;
    options.Output = dir / "banca.db";

    // A link to a file inside the folder is fine.
    std::filesystem::rename(dir / "elenco" / "img" / "due.png", dir / "elenco" / "vera.png");
    // A relative target is resolved from the folder of the link, so "../vera.png" seen from img is
    // elenco/vera.png, still within the list's folder.
    std::filesystem::create_symlink("../vera.png", dir / "elenco" / "img" / "due.png");
    EXPECT_EQ(ErrorOf(options), "(no error)");

    std::filesystem::remove(dir / "elenco" / "img" / "due.png");
    // The path written in the list is unchanged and looks harmless. The way out shows only once
    // the link is followed, so checking the text of the path is not enough.
    std::filesystem::create_symlink(elsewhere / "segreta.png", dir / "elenco" / "img" / "due.png");
    EXPECT_NE(ErrorOf(options).find("affermazione 5: figura \"/img/due.png\": un collegamento porta fuori dalla "
                                    "cartella dell'elenco"),
              std::string::npos)
        << ErrorOf(options);

    // A linked folder on the way, even with missing pictures skipped.
    std::filesystem::remove_all(dir / "elenco" / "img");
    std::filesystem::create_symlink(elsewhere.Path(), dir / "elenco" / "img");
    // The figure has to exist under the name the list uses. Otherwise the import could take it for
    // a missing picture, which the next line allows it to skip, and the refusal of the link would
    // go untested.
    std::filesystem::copy_file(elsewhere / "segreta.png", elsewhere / "uno.png");
    options.bSkipMissingPictures = true;
    EXPECT_NE(ErrorOf(options).find("figura \"/img/uno.png\": un collegamento porta fuori"), std::string::npos);
    // The bank is already there from the permitted link, so its existence alone says nothing. The
    // second half runs the import again and requires that it is still refused.
    EXPECT_FALSE(std::filesystem::exists(dir / "banca.db") && ErrorOf(options) == "(no error)");
}

TEST(ImportSafety, SourcesThatAreNoListOrSheetAreNamedForWhatTheyAre)
{
    TTempDir dir;
    TImportOptions options;
    options.Source = WriteSmallList(dir.Path());
    options.Output = dir / "banca.db";
    // Makes a real bank, whose bytes the case copia.csv then offers under the name of a sheet: the
    // contents decide, not the extension.
    ASSERT_TRUE(TQuestionImport::Run(options));
    const std::string chapter50k(50000, 'c');
    struct TCase
    {
        const char* szFile;
        std::string Bytes;
        std::string Expected;
    };
    // Texts with NUL bytes are given with their length, 8 and 26, because a std::string made from
    // the bare literal would end at the first NUL. Literals are split after \xFE and \x9B since
    // the letters or digits that follow would be read as part of the hex escape. The expected
    // texts show control characters as visible escapes, and of the 50000 letters just 80 and an
    // ellipsis.
    const TCase cases[] = {
        {"vuoto.json", "", ": il file è vuoto"},
        {"vuoto.csv", " \r\n\t\n", ": il file è vuoto"},
        {"bom.txt", "\xEF\xBB\xBF\n", ": il file è vuoto"},
        {"copia.csv", ReadBytes(dir / "banca.db"), ": è un database di domande di Brivola (.db), non un elenco"},
        {"unicode.txt",
         std::string("\xFF\xFE"
                     "a\0r\0g\0",
                     8),
         ": il file è in UTF-16 (il \"Testo Unicode\" di Excel)"},
        {"array.json", "[{\"q\": \"x\", \"a\": true}]",
         ": gruppo 1: manca \"statements\" (un array JSON si legge come"},
        // Control characters are shown, not obeyed; a NUL cuts nothing short.
        {"titolo.json", "{\"a\\u001b]0;preso\\u0007\\u001b[2J\": []}",
         ": capitolo \"a\\x1B]0;preso\\x07\\x1B[2J\": atteso un oggetto di gruppi"},
        {"nul.csv", std::string("argomento;dom\0anda;esatte\n", 26),
         ": riga 1: colonna sconosciuta \"dom\\x00anda\" (note:"},
        {"c1.csv",
         "argomento;x\xC2\x9B"
         "31m;esatte\n",
         "colonna sconosciuta \"x\\u009B31m\""},
        // A huge name is quoted in part.
        {"lungo.json", "{\"" + chapter50k + "\": []}", ": capitolo \"" + std::string(80, 'c') + "…\": atteso"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szFile);
        WriteBytes(dir / c.szFile, c.Bytes);
        const std::string error = SourceError(dir / c.szFile);
        EXPECT_EQ(error.substr(0, (dir / c.szFile).string().size()), (dir / c.szFile).string());
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
        EXPECT_LT(error.size(), 400u);
        // Goes through the message byte by byte. The cast is needed where char is signed: the
        // bytes of accented letters and of the ellipsis would be negative and count as control
        // characters.
        for (const char ch : error)
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) << error;
    }
}

TEST(ImportSafety, ASheetFromExcelInWindows1252IsReadAsSuch)
{
    TTempDir dir;
    // The byte E0 followed by a semicolon is not valid UTF-8, which rules that encoding out. The
    // bytes 93 and 94 are curly quotes in Windows-1252 but control characters in Latin-1, so the
    // question's text below also shows which of the two was used.
    WriteBytes(dir / "excel.csv",
               "argomento;domanda;esatte\r\nVelocit\xE0;Si pu\xF2 superare il limite \x93poco\x94;F\r\n"
               "Velocit\xE0;La distanza \xE8 utile;V\r\n");
    const TImportSource source = TQuestionImport::ReadSource(dir / "excel.csv");
    EXPECT_TRUE(source.bWindows1252);
    EXPECT_EQ(source.Chapters, std::vector<std::string>{"Velocità"});
    EXPECT_EQ(source.Entries[0].Question, u"Si può superare il limite “poco”");
    TImportOptions options;
    options.Source = dir / "excel.csv";
    options.Output = dir / "banca.db";
    const auto summary = TQuestionImport::Run(options);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->SummaryLine(),
              "imported 2 statements in 1 chapters: 2 records, 1 topics, 0 pictures (0 figures), "
              "read as Windows-1252");
    // UTF-8 stays UTF-8, and says nothing.
    WriteBytes(dir / "utf8.csv", "argomento;domanda;esatte\nVelocità;La distanza è utile;V\n");
    EXPECT_FALSE(TQuestionImport::ReadSource(dir / "utf8.csv").bWindows1252);
}

TEST(ImportSafety, AFullDiskIsReportedInItalian)
{
    TTempDir dir;
    TFullDisk disk;
    TImportOptions options;
    // The list and its pictures are on the ordinary disk, so the full one affects nothing but the
    // writing of the bank.
    options.Source = WriteSmallList(dir.Path());
    options.Output = disk / "banca.db";
    disk.Fill();
    const std::string error = ErrorOf(options);
    // The message names the output the user asked for, not a temporary file, with the same words
    // as for the simulated ENOSPC above. Afterwards nothing half written may be left taking up
    // space.
    EXPECT_EQ(error, (disk / "banca.db").string() + ": spazio esaurito sul disco");
    EXPECT_EQ(disk.Names(), std::vector<std::string>());
}

} // namespace
