// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TDataBanker.h"
#include "platform/core/Exceptions.h"
#include "support/DbFixture.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

TFixtureDb ThreeTopicDb(int nQuestions)
{
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze", u"Sorpasso"};
    for (int i = 0; i < nQuestions; ++i)
        db.Questions.push_back(MakeQuestion(100 + i, 1 + i % 3));
    return db;
}

std::filesystem::path WriteBytes(const std::filesystem::path& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
    return Path;
}

std::vector<int> Ids(const TDataBanker& Bank)
{
    std::vector<int> ids;
    for (const TDBRecord& r : Bank.GetRecords())
        ids.push_back(r.nId);
    return ids;
}

} // namespace

TEST(DataBankerLoad, ReadsTopicsAndRecordsInFileOrder)
{
    TTempDir dir;
    TFixtureDb db = ThreeTopicDb(5);
    db.Questions[3].Answers[4] = u"Quinta";
    db.Questions[3].bCorrect[4] = 7; // any byte survives the read
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(db.Write(dir / "a.db")));
    EXPECT_EQ(Ids(bank), (std::vector<int>{100, 101, 102, 103, 104}));
    TVecStrings names;
    EXPECT_EQ(bank.GetTopics(names), 3);
    EXPECT_EQ(names, (TVecStrings{"Segnali", "Precedenze", "Sorpasso"}));
    const TDBRecord& r = bank.GetRecords()[3];
    EXPECT_EQ(r.nTopicId, 1);
    EXPECT_EQ(DBFieldText(r.wszQuestion), u"Domanda 103");
    EXPECT_EQ(DBFieldText(r.wszAnswer[1]), u"Risposta 103.2");
    EXPECT_EQ(DBFieldText(r.wszAnswer[4]), u"Quinta");
    EXPECT_EQ(r.bCorrect[4], 7);
}

TEST(DataBankerLoad, AcceptsTheSignatureWhateverItsLetterCase)
{
    TTempDir dir;
    TFixtureDb db = ThreeTopicDb(1);
    db.Signature = u"BRIVOLA QUESTION DATABASE - 28696-BYTE RECORDS, utf-16le TEXTS, JPEG PICTURES - FORMAT 1.";
    TDataBanker bank;
    EXPECT_TRUE(bank.Load(db.Write(dir / "a.db")));
    EXPECT_EQ(bank.GetRecordCount(), 1);
}

TEST(DataBankerLoad, RejectsAnyOtherSignatureAndForgetsTheEarlierDatabase)
{
    TTempDir dir;
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(ThreeTopicDb(4).Write(dir / "good.db")));
    for (std::u16string sig : {u"", u"Brivola question database",
                               u"Brivola question database - 28696-byte records, "
                               u"UTF-16LE texts, JPEG pictures - format 2."})
    {
        TFixtureDb bad = ThreeTopicDb(4);
        bad.Signature = sig;
        EXPECT_FALSE(bank.Load(bad.Write(dir / "bad.db")));
        EXPECT_EQ(bank.GetRecordCount(), 0);
        EXPECT_FALSE(bank.HasTopics());
    }
    // Shorter than the header: the missing bytes read as zeros, so the signature is empty.
    EXPECT_FALSE(bank.Load(WriteBytes(dir / "short.db", "Brivola")));
    EXPECT_FALSE(bank.Load(WriteBytes(dir / "empty.db", "")));
}

TEST(DataBankerLoad, HeaderAloneIsAValidEmptyDatabase)
{
    TTempDir dir;
    TFixtureDb db;
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(db.Write(dir / "empty.db")));
    EXPECT_EQ(bank.GetRecordCount(), 0);
    EXPECT_FALSE(bank.HasRecords());
    EXPECT_FALSE(bank.HasTopics());
}

TEST(DataBankerLoad, RecordCountFollowsTheHeaderAndTheWholeRecordsPresent)
{
    TTempDir dir;
    struct
    {
        int nHeaderCount;
        int nWritten;
        int nCut; // bytes removed from the end of the file
        int nExpected;
    } cases[] = {
        {3, 3, 28696 / 2, 2}, // half a third record is dropped
        {3, 3, 1, 2},         // one byte short is enough to drop it
        {2, 4, 0, 2},         // records beyond the header's count are ignored
        {9, 4, 0, 4},         // a count above what the file holds reads what is there
        {-5, 4, 0, 0},        // a negative count reads nothing
        {2147483647, 1, 0, 1},
    };
    for (const auto& c : cases)
    {
        TFixtureDb db = ThreeTopicDb(c.nWritten);
        db.nRecords = c.nHeaderCount;
        std::string bytes = db.Bytes();
        bytes.resize(bytes.size() - c.nCut);
        TDataBanker bank;
        ASSERT_TRUE(bank.Load(WriteBytes(dir / "t.db", bytes)));
        EXPECT_EQ(bank.GetRecordCount(), c.nExpected) << "header " << c.nHeaderCount << " written " << c.nWritten;
    }
}

TEST(DataBankerLoad, TopicCountIsBoundedByTheSixteenSlots)
{
    TTempDir dir;
    TFixtureDb db = ThreeTopicDb(2);
    db.nTopics = 40;
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(db.Write(dir / "t.db")));
    TVecStrings names;
    EXPECT_EQ(bank.GetTopics(names), 16);
    EXPECT_EQ(names[2], "Sorpasso");
    EXPECT_EQ(names[15], ""); // an empty slot still counts as a topic

    db.nTopics = -3;
    ASSERT_TRUE(bank.Load(db.Write(dir / "t.db")));
    EXPECT_FALSE(bank.HasTopics());
}

TEST(DataBankerLoad, FullFieldsAndCharactersOutsideTheCodePage)
{
    TTempDir dir;
    TFixtureDb db = ThreeTopicDb(1);
    db.Topics[0] = u"Precedenza \u0416 \u20AC";
    db.Questions[0].Question = std::u16string(DBTEXTLENGTH, u'x');
    db.Questions[0].Answers[0] = u"Strada \u0416";
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(db.Write(dir / "t.db")));
    TVecStrings names;
    bank.GetTopics(names);
    EXPECT_EQ(names[0], "Precedenza ? \x80");
    // The question field has no NUL: its text is the whole field and stops there.
    EXPECT_EQ(DBFieldText(bank.GetRecords()[0].wszQuestion).size(), 1024u);
    EXPECT_EQ(DBFieldText(bank.GetRecords()[0].wszAnswer[0]), u"Strada \u0416");
}

TEST(DataBankerLoad, UnreadableFileRaisesAFileErrorAndLeavesTheBankEmpty)
{
    TTempDir dir;
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(ThreeTopicDb(2).Write(dir / "good.db")));
    try
    {
        bank.Load(dir / "missing.db");
        FAIL() << "no exception";
    }
    catch (const EFileError& e)
    {
        EXPECT_NE(e.Message().find("missing.db"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(bank.HasRecords());
    EXPECT_FALSE(bank.HasTopics());
    EXPECT_THROW(bank.Load(dir.Path()), EFileError); // a folder is not a database
}

#ifndef _WIN32 // Windows has no named pipes in the file system
// A pipe swapped in for the database while it is being opened must be refused, not waited on:
// a pipe without a writer would block the window for ever. Load runs while another thread swaps
// a database and a pipe in turn under the same name (by renaming hard links, so both stay
// reachable) and keeps freeing any reader stuck on the pipe; a Load that opened the pipe shows
// as a false result, the empty header it read.
TEST(DataBankerLoad, APipeSwappedInWhileOpeningIsRefusedNotWaitedOn)
{
    TTempDir dir;
    const std::filesystem::path path = dir / "bank.db";
    const std::filesystem::path db = ThreeTopicDb(0).Write(dir / "db");
    const std::filesystem::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path next = dir / "next";
    std::atomic<bool> bDone = false;
    std::thread swapper(
        [&]
        {
            for (bool bPipe = false; !bDone; bPipe = !bPipe)
            {
                if (::link((bPipe ? pipe : db).c_str(), next.c_str()) == 0)
                    ::rename(next.c_str(), path.c_str());
                if (const int nFd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); nFd >= 0)
                    ::close(nFd);
            }
        });
    int nLoaded = 0, nRefused = 0, nPipeRead = 0;
    for (int i = 0; i < 20000; ++i)
    {
        TDataBanker bank;
        try
        {
            (bank.Load(path) ? nLoaded : nPipeRead)++;
        }
        catch (const EFileError&)
        {
            ++nRefused;
        }
    }
    bDone = true;
    swapper.join();
    EXPECT_EQ(nPipeRead, 0) << nLoaded << " loaded, " << nRefused << " refused";
    EXPECT_GT(nLoaded, 0);
    EXPECT_GT(nRefused, 0);
}
#endif

TEST(DataBankerLoad, FileNamesAreNotSqueezedThroughTheCodePage)
{
    TTempDir dir;
    const auto path = dir / "\xD0\x91\xD0\xB0\xD0\xB7\xD0\xB0 \xE2\x9C\x93.db"; // Cyrillic and a check mark
    TDataBanker bank;
    EXPECT_TRUE(bank.Load(ThreeTopicDb(2).Write(path)));
    EXPECT_EQ(bank.GetRecordCount(), 2);
}

TEST(DataBankerLoad, ALoadInPiecesGivesTheBankOfALoadInOnePiece)
{
    TTempDir dir;
    TFixtureDb db = ThreeTopicDb(5);
    SetPicture(db.Questions[1]);
    db.Questions[3].Question = u"Il sorpasso è vietato in curva";
    db.Questions[4].Answers[2] = u"Sì, in curva";
    db.nRecords = 6; // the file holds five and a half
    std::string bytes = db.Bytes() + std::string(sizeof(TDBRecord) / 2, '\x7f');
    const auto path = WriteBytes(dir / "p.db", bytes);

    TDataBanker whole;
    ASSERT_TRUE(whole.Load(path));
    ASSERT_EQ(whole.GetRecordCount(), 5);
    TVecStrings wholeTopics;
    whole.GetTopics(wholeTopics);
    auto found = [](const TDataBanker& Bank)
    {
        TVecInt out;
        Bank.FindInQuestions("CURVA", out, false);
        Bank.FindInAnswers("curva", out, false);
        Bank.FindInQuestions("Domanda", out, true);
        return out;
    };

    // Pieces that end inside a record, on a record's end, and one byte past it.
    for (std::size_t nPiece : {std::size_t(1000), sizeof(TDBRecord), sizeof(TDBRecord) + 1, std::size_t(1) << 20})
    {
        TDataBanker pieces;
        ASSERT_TRUE(pieces.BeginLoad(path));
        EXPECT_EQ(pieces.BytesToLoad(), 5 * sizeof(TDBRecord)) << "bounded by the file: room for five whole records";
        int nSteps = 0;
        while (!pieces.ContinueLoad(nPiece))
        {
            ++nSteps;
            // Nothing of the file is in the bank until the load is complete.
            ASSERT_TRUE(pieces.IsLoading());
            EXPECT_EQ(pieces.GetRecordCount(), 0);
            EXPECT_FALSE(pieces.HasTopics());
            EXPECT_LE(pieces.LoadedBytes(), pieces.BytesToLoad());
        }
        EXPECT_FALSE(pieces.IsLoading());
        EXPECT_GE(nSteps, static_cast<int>(5 * sizeof(TDBRecord) / nPiece) - 1) << "piece " << nPiece;
        ASSERT_EQ(pieces.GetRecordCount(), whole.GetRecordCount()) << "piece " << nPiece;
        EXPECT_EQ(std::memcmp(pieces.GetRecords().data(), whole.GetRecords().data(), 5 * sizeof(TDBRecord)), 0);
        TVecStrings topics;
        pieces.GetTopics(topics);
        EXPECT_EQ(topics, wholeTopics);
        EXPECT_EQ(found(pieces), found(whole)) << "piece " << nPiece;
    }
}

TEST(DataBankerLoad, ClearAbandonsALoadInPieces)
{
    TTempDir dir;
    TDataBanker bank;
    const auto first = ThreeTopicDb(2).Write(dir / "a.db");
    const auto second = ThreeTopicDb(4).Write(dir / "b.db");
    ASSERT_TRUE(bank.Load(first));
    ASSERT_TRUE(bank.BeginLoad(second));
    EXPECT_EQ(bank.GetRecordCount(), 0) << "a load starts from an empty bank";
    EXPECT_FALSE(bank.ContinueLoad(sizeof(TDBRecord)));
    EXPECT_EQ(bank.LoadedBytes(), sizeof(TDBRecord));
    bank.Clear();
    EXPECT_FALSE(bank.IsLoading());
    EXPECT_TRUE(bank.ContinueLoad(sizeof(TDBRecord))) << "nothing is left to read";
    EXPECT_EQ(bank.GetRecordCount(), 0);
    EXPECT_FALSE(bank.HasTopics());
    EXPECT_EQ(bank.BytesToLoad(), 0u);
    TVecInt found;
    bank.FindInQuestions("Domanda", found, false);
    EXPECT_TRUE(found.empty());
}

// A file cut or grown between two steps of a load is no longer the file that was opened: the
// load is refused with the bank empty, never shown as a shorter bank.
TEST(DataBankerLoad, AFileThatChangesSizeWhileLoadingIsRefused)
{
    const uint64_t nFull = DBHEADERSIZE + 4 * sizeof(TDBRecord);
    struct
    {
        const char* szName;
        uint64_t nNewSize;
        bool bRefused;
    } cases[] = {
        {"cut inside a record", DBHEADERSIZE + 2 * sizeof(TDBRecord) + 100, true},
        {"cut after a whole record", DBHEADERSIZE + 2 * sizeof(TDBRecord), true},
        {"cut after the last record read", DBHEADERSIZE + sizeof(TDBRecord), true},
        {"grown by a record", nFull + sizeof(TDBRecord), true},
        {"grown by a few bytes", nFull + 3, true},
        {"the same size", nFull, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        TTempDir dir;
        const auto path = ThreeTopicDb(4).Write(dir / "a.db");
        TDataBanker bank;
        ASSERT_TRUE(bank.BeginLoad(path));
        ASSERT_FALSE(bank.ContinueLoad(sizeof(TDBRecord)));
        std::filesystem::resize_file(path, c.nNewSize);
        try
        {
            while (!bank.ContinueLoad(sizeof(TDBRecord)))
            {
            }
            EXPECT_FALSE(c.bRefused) << "loaded " << bank.GetRecordCount() << " records";
            EXPECT_EQ(bank.GetRecordCount(), 4);
        }
        catch (const EFileError& e)
        {
            EXPECT_TRUE(c.bRefused) << e.Message();
            EXPECT_EQ(e.Message(), "Impossibile leggere il file \"" + path.string() +
                                       "\": il file \u00E8 cambiato durante la lettura");
            EXPECT_FALSE(bank.HasRecords());
            EXPECT_FALSE(bank.HasTopics());
            EXPECT_FALSE(bank.IsLoading());
        }
    }
}

#ifndef _WIN32 // permissions and pipes are made the Linux way
// What the window shows for a file it cannot read is in Italian, also for a file of the wrong kind.
TEST(DataBankerLoad, SystemErrorsAreToldInItalian)
{
    TTempDir dir;
    TDataBanker bank;
    const auto locked = ThreeTopicDb(1).Write(dir / "chiuso.db");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const bool bRoot = ::access(locked.c_str(), R_OK) == 0;
    ASSERT_EQ(::mkfifo((dir / "tubo.db").c_str(), 0600), 0);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {dir / "manca.db", "il file o la cartella non esiste"},
        {dir / "tubo.db", "non \u00E8 un file regolare"},
        {dir / std::string(300, 'x'), "nome del file troppo lungo"},
        {locked, "permesso negato"},
    };
    for (const auto& [path, reason] : cases)
    {
        if (bRoot && path == locked)
            continue; // root reads it anyway
        SCOPED_TRACE(reason);
        try
        {
            bank.Load(path);
            ADD_FAILURE() << "loaded";
        }
        catch (const EFileError& e)
        {
            EXPECT_EQ(e.Message(), "Impossibile leggere il file \"" + path.string() + "\": " + reason);
        }
    }
}
#endif
