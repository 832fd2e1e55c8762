// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TDataBanker.h"
#include "bank/commdefs.h"

#include <iostream>

int main()
{
    TDataBanker bank;
    std::cout << DBSIGNATURE << '\n';
    return 0;
}
