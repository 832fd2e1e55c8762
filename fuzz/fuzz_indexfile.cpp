// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a question-index file's text: the parser returns the numbers it found, never
// crashes, and the numbers written back one per line (as the error list is saved) read back the same.
#include "bank/TQuizRules.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    TVecInt ids;
    TQuizRules::ParseIndexText(std::string_view(reinterpret_cast<const char*>(pData), nSize), ids);
    // Each number takes a digit and all but the last a line end.
    if (ids.size() > (nSize + 1) / 2)
        std::abort();
    std::string saved;
    for (int nId : ids)
        saved += std::to_string(nId) + "\r\n";
    TVecInt again;
    TQuizRules::ParseIndexText(saved, again);
    if (again != ids)
        std::abort();
    return 0;
}
