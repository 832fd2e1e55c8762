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
#include <utility>
#include <vector>

namespace
{

// Gives the file's bytes as they are, line ends included, so they compare exactly with what was
// written. A file that cannot be opened gives "", the same as an empty one, which is why the tests
// compare with text that is not empty.
std::string ReadAll(const std::filesystem::path& Path)
{
    std::ifstream file(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Lists one level of the folder, hidden names included, so a temporary file left behind shows up
// in the comparison. A subfolder counts as one name and its contents are not listed.
std::vector<std::string> Names(const std::filesystem::path& Folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        names.push_back(entry.path().filename().string());
    // The iteration order of a directory is unspecified; sorting lets the tests compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

const std::string EARLIER = "12\r\n7\r\n3\r\n";

TEST(AtomicFile, ReplacesTheWholeFileKeepingItsPermissionsAndLinks)
{
    TTempDir dir;
    // Longer than EARLIER, so writing over it in place without truncating would leave a tail that
    // the comparison below catches.
    WriteFileAtomically(dir / "errori.txt", "una lista precedente molto piu' lunga\r\n");
    ASSERT_EQ(::chmod((dir / "errori.txt").c_str(), 0640), 0);
    std::filesystem::create_symlink("errori.txt", dir / "link.txt");

    // Written through the link: a rename onto link.txt itself would turn the link into a file and
    // leave errori.txt with its old text.
    WriteFileAtomically(dir / "link.txt", EARLIER);

    EXPECT_EQ(ReadAll(dir / "errori.txt"), EARLIER);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    struct stat st = {};
    ASSERT_EQ(::stat((dir / "errori.txt").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps the permission bits together with
    // setuid, setgid and sticky.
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
    // The earlier list has to be saved before Fill, while there is still room for it.
    WriteFileAtomically(target, EARLIER);
    disk.Fill();

    // One text of 3 bytes and one of 100000, more than the 65536 bytes of a 64 KiB disk. The
    // checks after the catch run for each, so the second attempt also starts from an intact file.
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
    // The flag flips at each call: the first writes half, such as 2048 of 4096 bytes, and the next
    // fails with EIO. A save that stops at that failure uses two calls, so the following save
    // starts again with a half write.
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
    // Installed only after EARLIER is saved, so that save uses the normal write. The function is
    // shared by all writers, hence the reset to nullptr before the test ends.
    TAtomicFile::SetWriteFunction(&WriteHalfThenFail);
    EXPECT_THROW(WriteFileAtomically(dir / "errori.txt", std::string(4096, '1')), EWriteError);
    // With no earlier file the failed save must not create one either: the listing below holds
    // errori.txt alone.
    EXPECT_THROW(WriteFileAtomically(dir / "nuovo.txt", std::string(4096, '1')), EWriteError);
    TAtomicFile::SetWriteFunction(nullptr);
    EXPECT_EQ(ReadAll(dir / "errori.txt"), EARLIER);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"errori.txt"}));
}

// Renaming over a folder, a named pipe or a device would destroy it; the writer refuses.
TEST(AtomicFile, RefusesTargetsThatAreNotRegularFiles)
{
    // Each case makes the obstacle, tries to write over it, then asks IsStill whether the same
    // kind of thing is there. The folder is refused with the system's text for EISDIR, the pipe
    // with a fixed text.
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

// Where a link leads decides what is written: the file it names, created when it is missing, or
// a refusal that leaves every name as it was.
TEST(AtomicFile, FollowsLinksToTheFileTheyNameAndRefusesLoops)
{
    struct
    {
        const char* szName;
        // Targets are relative, so they resolve from the folder holding the link. A link may be
        // created before its target, as "link" is before "mezzo".
        std::vector<std::pair<std::string, std::string>> Links; // name -> where it points
        std::string Written;                                    // the file that gets the bytes; "" = refused
        int nErrno;
    } cases[] = {
        {"link to a file", {{"link", "errori.txt"}}, "errori.txt", 0},
        {"link to a link to a file", {{"link", "mezzo"}, {"mezzo", "errori.txt"}}, "errori.txt", 0},
        {"dangling link", {{"link", "nuovo.txt"}}, "nuovo.txt", 0},
        {"dangling link into a subfolder", {{"link", "sotto/nuovo.txt"}}, "sotto/nuovo.txt", 0},
        {"dangling link into a missing folder", {{"link", "manca/nuovo.txt"}}, "", ENOENT},
        {"link to itself", {{"link", "link"}}, "", ELOOP},
        {"loop of two links", {{"link", "altro"}, {"altro", "link"}}, "", ELOOP},
        {"link to a folder", {{"link", "sotto"}}, "", EISDIR},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        TTempDir dir;
        WriteFileAtomically(dir / "errori.txt", "prima\n");
        std::filesystem::create_directory(dir / "sotto");
        for (const auto& [name, to] : c.Links)
            std::filesystem::create_symlink(to, dir / name);
        // Taken after the links are made, so for the link to a link it holds errori.txt, link,
        // mezzo and sotto.
        const std::vector<std::string> before = Names(dir.Path());
        try
        {
            WriteFileAtomically(dir / "link", EARLIER);
            EXPECT_FALSE(c.Written.empty()) << "written, not refused";
        }
        catch (const EWriteError& e)
        {
            EXPECT_TRUE(c.Written.empty()) << e.Message();
            EXPECT_EQ(e.Errno(), c.nErrno);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "link")) << "the link was replaced";
        if (!c.Written.empty())
        {
            EXPECT_EQ(ReadAll(dir / c.Written), EARLIER);
        }
        // Unless errori.txt is itself the file the link leads to, it must keep its first text,
        // whether the write was refused or went elsewhere.
        if (c.Written != "errori.txt")
        {
            EXPECT_EQ(ReadAll(dir / "errori.txt"), "prima\n");
        }
        // The listing is compared only where no new file is expected; a dangling link to
        // nuovo.txt, for example, rightly adds that name.
        if (c.Written.empty() || c.Written == "errori.txt")
        {
            EXPECT_EQ(Names(dir.Path()), before) << "a temporary file is left";
        }
    }
}

// The temporary name must fit beside any name the file system takes.
TEST(AtomicFile, WritesNamesUpToTheFileSystemLimit)
{
    TTempDir dir;
    // 255 bytes is the usual limit for one name. A temporary name made by adding a suffix to the
    // target's would overflow it: 250 characters leave room for only 5 more.
    for (std::size_t nLength : {244u, 250u, 255u})
    {
        SCOPED_TRACE(nLength);
        const std::filesystem::path target = dir / std::string(nLength, 'e');
        WriteFileAtomically(target, EARLIER);
        // The second write replaces an existing file, so each length is tried both for creating
        // and for replacing.
        WriteFileAtomically(target, "2\n");
        EXPECT_EQ(ReadAll(target), "2\n");
    }
    EXPECT_THROW(WriteFileAtomically(dir / std::string(256, 'e'), EARLIER), EWriteError);
    // Three names, one for each accepted length: the refused name of 256 characters left nothing,
    // nor did any temporary file.
    EXPECT_EQ(Names(dir.Path()).size(), 3u);
}

// A writer that is never committed (the process killed half-way, in effect) leaves no name in
// the folder where the file system has nameless files; otherwise only a short hidden name.
TEST(AtomicFile, AnUncommittedFileHasNoNameWhereTheFileSystemAllows)
{
    TTempDir dir;
    TAtomicFile file(dir / "errori.txt");
    file.Write(EARLIER.data(), EARLIER.size());
    // Listed while the writer is still open and uncommitted; after Commit the target's name would
    // be there.
    const std::vector<std::string> names = Names(dir.Path());
    if (file.IsNameless())
        EXPECT_TRUE(names.empty());
    else
    {
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests the prefix. Its 7
        // characters leave 6 of the 13 for the rest of the name.
        EXPECT_EQ(names[0].rfind(".brivo-", 0), 0u);
        EXPECT_EQ(names[0].size(), 13u);
    }
    // Overwrites the one byte at offset 0 and leaves the length alone: "12" becomes "92" and the
    // rest of EARLIER follows unchanged.
    file.WriteAt(0, "9", 1);
    file.Commit();
    EXPECT_EQ(ReadAll(dir / "errori.txt"), "92\r\n7\r\n3\r\n");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"errori.txt"}));
}

} // namespace
