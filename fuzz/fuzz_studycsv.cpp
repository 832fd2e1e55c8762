// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a progress sheet: the reader returns lines or raises ECsvError, never crashes, and
// its message quotes nothing raw; what it reads, written and read again, gives the same lines.
#include "study/TStudyCsv.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string_view>

namespace
{

// Statements 1 to 40 of a bank, each with a fingerprint of its own.
class TFuzzBank : public TStudyCsv::TStatementLookup
{
public:
    TFuzzBank()
    {
        for (int32_t n = 1; n <= 40; ++n)
        {
            TStudyCsv::TStatementInfo info;
            info.nNumber = n;
            info.Fingerprint[0] = static_cast<uint8_t>(n);
            info.Fingerprint[15] = 0xA5;
            info.Topic = n % 2 ? "Segnali" : "Precedenze";
            m_Statements[n] = info;
        }
    }
    const TStudyCsv::TStatementInfo* ByNumber(int32_t nNumber) const override
    {
        const auto it = m_Statements.find(nNumber);
        return it == m_Statements.end() ? nullptr : &it->second;
    }
    const TStudyCsv::TStatementInfo* ByFingerprint(const TRecordKey::TFingerprint& Fingerprint) const override
    {
        for (const auto& [n, info] : m_Statements)
            if (info.Fingerprint == Fingerprint)
                return &info;
        return nullptr;
    }

private:
    std::map<int32_t, TStudyCsv::TStatementInfo> m_Statements;
};

bool Same(const TStudyLine& A, const TStudyLine& B)
{
    const TStudyAnswer &a = A.Answer, &b = B.Answer;
    return A.QuizKey == B.QuizKey && a.nWhenMs == b.nWhenMs && a.Fingerprint == b.Fingerprint &&
           a.nNumber == b.nNumber && a.Topic == b.Topic && a.bRight == b.bRight && a.bGuessed == b.bGuessed &&
           a.nSeconds == b.nSeconds && a.Mode == b.Mode;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const TFuzzBank bank;
    const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    std::vector<TStudyLine> lines;
    try
    {
        lines = TStudyCsv::Read(bytes, bank);
    }
    catch (const TStudyCsv::ECsvError& e)
    {
        // A message is bounded and shows no control character of the input.
        for (const char c : e.Message())
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F)
                std::abort();
        if (e.Message().size() > 1024)
            std::abort();
        return 0;
    }
    std::ostringstream written;
    TStudyCsv::Write(lines, written);
    std::vector<TStudyLine> again;
    try
    {
        again = TStudyCsv::Read(written.str(), bank);
    }
    catch (const TStudyCsv::ECsvError&)
    {
        std::abort(); // what it wrote it must read
    }
    if (again.size() != lines.size())
        std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!Same(lines[i], again[i]))
            std::abort();
    return 0;
}
