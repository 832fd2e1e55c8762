// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

/// One question to write, texts in UTF-8.
struct TBenchRecord
{
    int32_t nId = 0;
    int32_t nTopicId = 1;
    std::string Question;
    std::string Answers[5];
    uint8_t bCorrect[5] = {1, 0, 0, 0, 0};
    std::vector<uint8_t> Image; // empty: no picture
};

/// Writes a question database file record by record, so that a bank of any size needs one
/// record of memory. It fills the file's fields at their offsets on its own, without the
/// bank's structures, so that what the bank reads is not what the bank wrote.
class TBankFileWriter
{
public:
    /// Creates (or empties) Path and writes a header announcing nRecords records and the topics.
    TBankFileWriter(const std::filesystem::path& Path, int32_t nRecords, const std::vector<std::string>& Topics);
    ~TBankFileWriter();
    TBankFileWriter(const TBankFileWriter&) = delete;
    TBankFileWriter& operator=(const TBankFileWriter&) = delete;

    /// Appends one record.
    void Add(const TBenchRecord& Record);
    /// Flushes the file to the disk, so that write-back does not run during a measurement.
    void Finish();

    /// Writes a header announcing nRecords records followed by nRecords records of zero bytes,
    /// left as a hole of the file system: the file reads in full but takes almost no disk.
    static void WriteBlank(const std::filesystem::path& Path, int32_t nRecords);

    static constexpr std::size_t HEADERSIZE = 33288;
    static constexpr std::size_t RECORDSIZE = 28696;

private:
    void Put(const std::string& Bytes);

    struct TFileCloser
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::filesystem::path m_Path;
    std::unique_ptr<std::FILE, TFileCloser> m_File;
    std::string m_Buffer; // one record, reused
};
