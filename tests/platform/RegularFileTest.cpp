// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/RegularFile.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

void WriteFile(const std::filesystem::path& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

} // namespace

TEST(RegularFile, ReadsAFileWholeUpToItsLimitAndNamesEveryOtherOutcome)
{
    TTempDir dir;
    WriteFile(dir / "four", "1\r\n2\n");
    WriteFile(dir / "empty", "");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "four", dir / "link");
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");

    struct
    {
        const char* szName;
        uint64_t nLimit;
        TFileFault Fault;
        int nErrno;
        bool bTooLarge;
        std::string Bytes;
    } cases[] = {
        {"four", 5, TFileFault::None, 0, false, "1\r\n2\n"},
        {"four", 4, TFileFault::None, 0, true, ""},
        {"four", UINT64_MAX, TFileFault::None, 0, false, "1\r\n2\n"},
        {"empty", 0, TFileFault::None, 0, false, ""},
        {"link", 5, TFileFault::None, 0, false, "1\r\n2\n"},
        // A pipe with no writer would block an ordinary open forever.
        {"pipe", 100, TFileFault::NotRegular, 0, false, ""},
        {"folder", 100, TFileFault::NotRegular, 0, false, ""},
        {"missing", 100, TFileFault::Open, ENOENT, false, ""},
        {"dangling", 100, TFileFault::Open, ENOENT, false, ""},
    };
    for (const auto& c : cases)
    {
        const TFileBytes file = ReadRegularFile(dir / c.szName, c.nLimit);
        EXPECT_EQ(file.Fault, c.Fault) << c.szName;
        EXPECT_EQ(file.nErrno, c.nErrno) << c.szName;
        EXPECT_EQ(file.bTooLarge, c.bTooLarge) << c.szName << " within " << c.nLimit;
        EXPECT_EQ(file.Bytes, c.Bytes) << c.szName;
        if (c.bTooLarge)
        {
            EXPECT_EQ(file.nSize, 5u) << c.szName;
        }
    }
}

TEST(RegularFile, APipeSwappedInForTheFileIsRefusedNeverWaitedOn)
{
    // The name changes between a regular file and a pipe while it is read: every read must end
    // at once with the file's bytes or a refusal. A read that blocked would hang the test.
    TTempDir dir;
    const std::filesystem::path path = dir / "list.txt";
    WriteFile(dir / "file", "7\r\n");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    WriteFile(path, "7\r\n");
    std::atomic<bool> bDone = false;
    std::thread swapper(
        [&]
        {
            for (bool bPipe = false; !bDone; bPipe = !bPipe)
                if (::link((dir / (bPipe ? "pipe" : "file")).c_str(), (dir / "next").c_str()) == 0)
                    ::rename((dir / "next").c_str(), path.c_str());
        });
    int nRead = 0, nRefused = 0;
    // On a busy machine the swapper may not run for a while: go on until both kinds were met.
    for (int i = 0; i < 5000 || ((nRead == 0 || nRefused == 0) && i < 500000); ++i)
    {
        if (i % 64 == 0)
            std::this_thread::yield();
        const TFileBytes file = ReadRegularFile(path, 100);
        if (file.Fault == TFileFault::None)
        {
            EXPECT_EQ(file.Bytes, "7\r\n");
            ++nRead;
        }
        else if (file.Fault == TFileFault::NotRegular)
            ++nRefused;
        else
            ADD_FAILURE() << "fault " << static_cast<int>(file.Fault) << ", errno " << file.nErrno;
    }
    bDone = true;
    swapper.join();
    EXPECT_GT(nRead, 0);
    EXPECT_GT(nRefused, 0);
}
