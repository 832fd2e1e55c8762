// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string ReadAll(const std::filesystem::path& Path)
{
    std::ifstream file(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::filesystem::path& Folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string EARLIER = "12\r\n7\r\n3\r\n";

TEST(AtomicFile, ReplacesTheWholeFileKeepingItsPermissionsAndLinks)
{
    TTempDir dir;
    WriteFileAtomically(dir / "errori.txt", "una lista precedente molto piu' lunga\r\n");
    ASSERT_EQ(::chmod((dir / "errori.txt").c_str(), 0640), 0);
    std::filesystem::create_symlink("errori.txt", dir / "link.txt");

    WriteFileAtomically(dir / "link.txt", EARLIER);

    EXPECT_EQ(ReadAll(dir / "errori.txt"), EARLIER);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    struct stat st = {};
    ASSERT_EQ(::stat((dir / "errori.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"errori.txt", "link.txt"}));
}

// The error list saved over an earlier one on a full disk: the earlier list stays whole and the
// error says which file and why.
TEST(AtomicFile, AFullDiskLeavesTheEarlierFileAsItWasAndSaysWhy)
{
    TFullDisk disk;
    std::cout << (disk.IsRealDevice() ? "on a full 64 KiB tmpfs\n" : "with injected ENOSPC write failures\n");
    const std::filesystem::path target = disk / "errori.txt";
    WriteFileAtomically(target, EARLIER);
    disk.Fill();

    for (const std::string& bytes : {std::string("5\r\n"), std::string(100000, '9')})
    {
        try
        {
            WriteFileAtomically(target, bytes);
            ADD_FAILURE() << "a write to a full disk reported success";
        }
        catch (const EWriteError& e)
        {
            EXPECT_EQ(e.FileName(), target.string());
            EXPECT_EQ(e.Reason(), std::strerror(ENOSPC));
            EXPECT_EQ(e.Message(), target.string() + ": " + std::strerror(ENOSPC));
        }
        EXPECT_EQ(ReadAll(target), EARLIER);
        EXPECT_EQ(disk.Names(), (std::vector<std::string>{"errori.txt"})) << "the temporary file is left behind";
    }
}

// A write that fails part-way (some bytes already in the temporary file) must not leave them anywhere.
ssize_t WriteHalfThenFail(int nFd, const void* pData, std::size_t nSize)
{
    static bool bWrote = false;
    bWrote = !bWrote;
    if (!bWrote)
    {
        errno = EIO;
        return -1;
    }
    return ::write(nFd, pData, nSize / 2);
}

TEST(AtomicFile, AWriteFailingPartWayLeavesNoTrace)
{
    TTempDir dir;
    WriteFileAtomically(dir / "errori.txt", EARLIER);
    TAtomicFile::SetWriteFunction(&WriteHalfThenFail);
    EXPECT_THROW(WriteFileAtomically(dir / "errori.txt", std::string(4096, '1')), EWriteError);
    EXPECT_THROW(WriteFileAtomically(dir / "nuovo.txt", std::string(4096, '1')), EWriteError);
    TAtomicFile::SetWriteFunction(nullptr);
    EXPECT_EQ(ReadAll(dir / "errori.txt"), EARLIER);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"errori.txt"}));
}

// Renaming over a folder, a named pipe or a device would destroy it; the writer refuses.
TEST(AtomicFile, RefusesTargetsThatAreNotRegularFiles)
{
    struct
    {
        const char* szName;
        std::function<void(const std::filesystem::path&)> Make;
        std::function<bool(const std::filesystem::path&)> IsStill;
        std::string Reason;
    } cases[] = {
        {"cartella", [](const auto& p) { std::filesystem::create_directory(p); },
         [](const auto& p) { return std::filesystem::is_directory(p); }, std::strerror(EISDIR)},
        {"tubo", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const auto& p) { return std::filesystem::is_fifo(p); }, "not a regular file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        TTempDir dir;
        const std::filesystem::path target = dir / c.szName;
        c.Make(target);
        try
        {
            WriteFileAtomically(target, EARLIER);
            ADD_FAILURE() << "the write replaced it";
        }
        catch (const EWriteError& e)
        {
            EXPECT_EQ(e.Message(), target.string() + ": " + c.Reason);
        }
        EXPECT_TRUE(c.IsStill(target));
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{c.szName}));
    }
    // A link to a pipe is refused too: the pipe is what would be replaced.
    TTempDir dir;
    ASSERT_EQ(::mkfifo((dir / "tubo").c_str(), 0600), 0);
    std::filesystem::create_symlink("tubo", dir / "link");
    EXPECT_THROW(WriteFileAtomically(dir / "link", EARLIER), EWriteError);
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "tubo"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
}

} // namespace
