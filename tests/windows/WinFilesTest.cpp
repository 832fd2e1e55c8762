// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows file code: what a name can lead the reader to, and what the atomic writer leaves.
#include "bank/TDataBanker.h"
#include "bank/TDbFileReader.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "support/DbFixture.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <windows.h>

namespace
{

std::string ReadAll(const std::filesystem::path& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& Folder)
{
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        names.push_back(entry.path().filename());
    return names;
}

// A name with letters outside every ANSI code page: it only survives as UTF-16.
const std::filesystem::path WIDENAME = L"\u0411\u0430\u0437\u0430 \u2713 \u00E8.db";

// The same name as UTF-8, the encoding of every message.
const std::string WIDENAMEUTF8 = "\xD0\x91\xD0\xB0\xD0\xB7\xD0\xB0 \xE2\x9C\x93 \xC3\xA8.db";

} // namespace

// A name outside the ANSI code page reaches the messages whole, and comes back from text (the
// command line of brivo-dbtool) as the same file.
TEST(WindowsFileNames, TravelAsUtf8)
{
    TTempDir dir;
    EXPECT_EQ(PathFromText(WIDENAMEUTF8), WIDENAME);
    EXPECT_EQ(PathText(WIDENAME), WIDENAMEUTF8);
    try
    {
        TDataBanker bank;
        bank.Load(dir.Path() / WIDENAME);
        ADD_FAILURE() << "a missing file loaded";
    }
    catch (const EFileError& e)
    {
        EXPECT_NE(e.Message().find(WIDENAMEUTF8 + "\": "), std::string::npos) << e.Message();
    }
}

// A bank past 4 GiB: its size is not taken for a change, and its last record is read from its
// own place (32-bit file offsets would wrap).
TEST(WindowsBankFile, ReadsPastFourGigabytes)
{
    TTempDir dir;
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    db.Questions.push_back(MakeQuestion(7, 1));
    const std::filesystem::path path = db.Write(dir.Path() / "grande.db");
    TDBRecord first = {};
    {
        TDbFileReader reader(path);
        reader.ReadRecord(0, first);
    }
    const int64_t nLast = (int64_t{5} << 30) / static_cast<int64_t>(sizeof(TDBRecord));
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    LARGE_INTEGER place = {};
    place.QuadPart = DBHEADERSIZE + nLast * static_cast<int64_t>(sizeof(TDBRecord));
    DWORD nWritten = 0;
    const bool bWritten = ::SetFilePointerEx(hFile, place, nullptr, FILE_BEGIN) &&
                          ::WriteFile(hFile, &first, sizeof(TDBRecord), &nWritten, nullptr);
    ::CloseHandle(hFile);
    ASSERT_TRUE(bWritten);

    TDbFileReader reader(path);
    EXPECT_EQ(reader.FileSize(), static_cast<uint64_t>(place.QuadPart) + sizeof(TDBRecord));
    EXPECT_EQ(reader.CurrentSize(), reader.FileSize());
    ASSERT_EQ(reader.WholeRecords(), nLast + 1);
    TDBRecord last = {};
    reader.ReadRecord(nLast, last);
    EXPECT_EQ(std::memcmp(&last, &first, sizeof(TDBRecord)), 0);
}

TEST(WindowsRegularFile, ReadsAFileWhoseNameNeedsUtf16)
{
    TTempDir dir;
    WriteAll(dir.Path() / WIDENAME, "abc\r\n\x1A tail"); // CR LF and Ctrl-Z stay bytes: binary mode
    const TFileBytes file = ReadRegularFile(dir.Path() / WIDENAME, 1024);
    EXPECT_EQ(file.Fault, TFileFault::None);
    EXPECT_EQ(file.Bytes, std::string("abc\r\n\x1A tail"));
    EXPECT_EQ(file.nSize, 11u);
}

// Whatever is not a file on a disk is refused at once: a console, a pipe or a device would make
// the first read wait for ever.
TEST(WindowsRegularFile, RefusesWhatIsNotAFileWithoutWaiting)
{
    TTempDir dir;
    const std::wstring pipeName = L"\\\\.\\pipe\\brivo-test-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE hPipe =
        ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    ASSERT_NE(hPipe, INVALID_HANDLE_VALUE);

    struct TCase
    {
        std::filesystem::path Path;
        TFileFault Fault;
        int nErrno;
    };
    const TCase cases[] = {
        {dir.Path(), TFileFault::NotRegular, 0},
        {L"NUL", TFileFault::NotRegular, 0},
        {pipeName, TFileFault::NotRegular, 0},
        {dir.Path() / "missing.db", TFileFault::Open, ENOENT},
        {dir.Path() / "missing" / "bank.db", TFileFault::Open, ENOENT},
    };
    for (const TCase& c : cases)
    {
        const TRegularFile file = OpenRegularFile(c.Path);
        EXPECT_EQ(file.Fault, c.Fault) << c.Path.string();
        EXPECT_EQ(file.nErrno, c.nErrno) << c.Path.string();
        EXPECT_FALSE(file.pFile) << c.Path.string();
    }
    ::CloseHandle(hPipe);
}

TEST(WindowsAtomicFile, ReplacesTheFileAndLeavesNothingBeside)
{
    TTempDir dir;
    const std::filesystem::path target = dir.Path() / WIDENAME;
    WriteAll(target, "old contents, longer than the new");

    WriteFileAtomically(target, "new\r\n");

    EXPECT_EQ(ReadAll(target), "new\r\n");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::filesystem::path>{WIDENAME});
    WriteFileAtomically(dir.Path() / "fresh.txt", "1\r\n");
    EXPECT_EQ(ReadAll(dir.Path() / "fresh.txt"), "1\r\n");
}

TEST(WindowsAtomicFile, AFailureLeavesTheOldFileAndNoTemporary)
{
    TTempDir dir;
    const std::filesystem::path target = dir.Path() / "errori.txt";
    WriteAll(target, "12\r\n34\r\n");
    TAtomicFile::SetWriteFunction(
        [](int, const void*, std::size_t) -> ssize_t
        {
            errno = ENOSPC;
            return -1;
        });
    try
    {
        WriteFileAtomically(target, "56\r\n");
        ADD_FAILURE() << "no exception";
    }
    catch (const EWriteError& e)
    {
        EXPECT_EQ(e.Errno(), ENOSPC);
        EXPECT_NE(e.Message().find("errori.txt"), std::string::npos) << e.Message();
    }
    TAtomicFile::SetWriteFunction(nullptr);
    EXPECT_EQ(ReadAll(target), "12\r\n34\r\n");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::filesystem::path>{"errori.txt"});

    // A folder in the target's place is not replaced.
    std::filesystem::create_directory(dir.Path() / "cartella");
    EXPECT_THROW(WriteFileAtomically(dir.Path() / "cartella", "x"), EWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "cartella"));
    // Nor a file in a folder that is not there.
    EXPECT_THROW(WriteFileAtomically(dir.Path() / "assente" / "errori.txt", "x"), EWriteError);
}

// A header known only at the end is written over its place; later bytes still go to the end.
TEST(WindowsAtomicFile, WriteAtKeepsThePlaceOfFurtherWrites)
{
    TTempDir dir;
    const std::filesystem::path target = dir.Path() / "bank.db";
    TAtomicFile file(target);
    file.Write("....body", 8);
    file.WriteAt(0, "HEAD", 4);
    file.Write("+tail", 5);
    file.WriteAt(10, "T", 1);
    file.Commit();
    EXPECT_EQ(ReadAll(target), "HEADbody+tTil");
}
