// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a bank of 10,000 realistic records against reading the same file into memory.

#include "TBankFileWriter.h"
#include "TBenchRun.h"
#include "TQuizTextGenerator.h"
#include "TTempFile.h"
#include "bank/TDataBanker.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

int g_nRecords = 10000;

// The file is written once, and flushed to the disk, before the first measurement; both
// benchmarks then read it from the page cache.
struct TLoadFixture
{
    TTempFile File{".db"};
    std::size_t nBytes = 0;
    std::u16string FirstQuestion;

    TLoadFixture()
    {
        TQuizTextGenerator generator;
        const std::vector<TBenchRecord> records = generator.MakeBank(g_nRecords);
        {
            TBankFileWriter writer(File.Path(), g_nRecords, TQuizTextGenerator::Topics());
            for (const TBenchRecord& r : records)
                writer.Add(r);
            writer.Finish();
        }
        nBytes = static_cast<std::size_t>(std::filesystem::file_size(File.Path()));
        if (nBytes != TBankFileWriter::HEADERSIZE + g_nRecords * TBankFileWriter::RECORDSIZE)
            throw std::runtime_error("the bank file has the wrong size");
    }
};

const TLoadFixture& Fixture()
{
    static const TLoadFixture fixture;
    return fixture;
}

struct TFileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void ReadFile(benchmark::State& state)
{
    try
    {
        const TLoadFixture& f = Fixture();
        for (auto _ : state)
        {
            // A fresh buffer each time, as the bank allocates its records on each load.
            auto buffer = std::make_unique_for_overwrite<char[]>(f.nBytes);
            std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(f.File.Path().c_str(), "rb"));
            if (!file || std::fread(buffer.get(), 1, f.nBytes, file.get()) != f.nBytes)
            {
                state.SkipWithError("cannot read the bank file");
                break;
            }
            benchmark::DoNotOptimize(buffer.get());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.nBytes));
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

// Fresh anonymous memory aligned to 2 MB and marked for transparent huge pages, unmapped with the object.
class THugePageBuffer
{
public:
    explicit THugePageBuffer(std::size_t nBytes) : m_nSize((nBytes + HUGEPAGE - 1) / HUGEPAGE * HUGEPAGE)
    {
        m_pMapped = mmap(nullptr, m_nSize + HUGEPAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_pMapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto n = reinterpret_cast<std::uintptr_t>(m_pMapped);
        m_pData = reinterpret_cast<char*>((n + HUGEPAGE - 1) / HUGEPAGE * HUGEPAGE);
        madvise(m_pData, m_nSize, MADV_HUGEPAGE);
    }
    ~THugePageBuffer() { munmap(m_pMapped, m_nSize + HUGEPAGE); }
    THugePageBuffer(const THugePageBuffer&) = delete;
    THugePageBuffer& operator=(const THugePageBuffer&) = delete;
    char* Data() const { return m_pData; }

private:
    static constexpr std::size_t HUGEPAGE = std::size_t(2) << 20;
    std::size_t m_nSize;
    void* m_pMapped;
    char* m_pData;
};

// The cheapest way to have the file's bytes in fresh memory: one read() into huge pages.
void ReadIntoHugePages(benchmark::State& state)
{
    try
    {
        const TLoadFixture& f = Fixture();
        for (auto _ : state)
        {
            THugePageBuffer buffer(f.nBytes);
            const int fd = open(f.File.Path().c_str(), O_RDONLY | O_CLOEXEC);
            std::size_t nDone = 0;
            // One call reads it all below 2 GB; the loop only covers the kernel's cap per call.
            for (ssize_t n = 1; fd >= 0 && nDone < f.nBytes && n > 0; nDone += n > 0 ? n : 0)
                n = read(fd, buffer.Data() + nDone, f.nBytes - nDone);
            if (fd >= 0)
                close(fd);
            if (nDone != f.nBytes)
            {
                state.SkipWithError("cannot read the bank file");
                break;
            }
            benchmark::DoNotOptimize(buffer.Data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.nBytes));
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

void Load(benchmark::State& state)
{
    try
    {
        const TLoadFixture& f = Fixture();
        TDataBanker bank;
        // One load before timing shows that the bank reads the whole file.
        if (!bank.Load(f.File.Path()) || bank.GetRecordCount() != g_nRecords ||
            bank.GetRecords().back().nId != g_nRecords)
        {
            state.SkipWithError("the bank did not load every record of the file");
            return;
        }
        for (auto _ : state)
        {
            // Each load first frees the previous one, as it does in the program.
            const bool bLoaded = bank.Load(f.File.Path());
            benchmark::DoNotOptimize(bLoaded);
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.nBytes));
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run(argc, argv);
    g_nRecords = run.Size(g_nRecords, 200);
    run.Add("Load/ReadFile", benchmark::kMillisecond, ReadFile);
    run.Add("Load/ReadHugePages", benchmark::kMillisecond, ReadIntoHugePages);
    run.Add("Load/Bank", benchmark::kMillisecond, Load);
    run.AddRatioTarget("Load/Bank", "Load/ReadFile", 1.5);
    run.AddRatioTarget("Load/Bank", "Load/ReadHugePages", 1.3);
    return run.Run();
}
