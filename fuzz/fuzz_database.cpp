// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a database file: Load must return or raise its file error, never crash, and
// whatever it accepted must answer every query and selection.
#include "bank/TDataBanker.h"
#include "bank/Utils.h"
#include "platform/core/Exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const std::string path = "/tmp/brivo-fuzz-" + std::to_string(getpid()) + ".db";
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(pData, 1, nSize, f);
        std::fclose(f);
    }
    TDataBanker bank;
    try
    {
        if (!bank.Load(path))
            return 0;
    }
    catch (const EFileError&)
    {
        return 0;
    }
    TVecStrings names;
    TVecInt counts, out;
    bank.GetTopics(names);
    bank.GetTopicCounts(counts);
    bank.FindInQuestions("a", out, false);
    bank.FindInAnswers("A", out, true);
    TRandom::Seed(static_cast<uint32_t>(nSize));
    bank.SelectRandom(out, 30);
    bank.SelectImagesRandom(out, -1);
    bank.SelectTopicRandom(1, out, 5);
    bank.SelectByIds({0, 1, 7}, out);
    for (int n : out)
        if (n < 0 || n >= bank.GetRecordCount())
            std::abort();
    return 0;
}
