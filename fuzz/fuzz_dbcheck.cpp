// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a database file for brivo-dbtool's check: a report and one of its three results,
// never a crash, a read past the file or an allocation sized by the header.
#include "tools/dbtool/TBankChecker.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const std::string path = "/tmp/brivo-fuzz-check-" + std::to_string(getpid()) + ".db";
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(pData, 1, nSize, f);
        std::fclose(f);
    }
    std::ostringstream out, err;
    const TBankChecker::TResult result = TBankChecker::Check(path, out, err);
    if (result != TBankChecker::CHECK_CLEAN && result != TBankChecker::CHECK_WARNINGS &&
        result != TBankChecker::CHECK_REJECTED)
        std::abort();
    return 0;
}
