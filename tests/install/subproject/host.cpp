#include "bank/TDataBanker.h"
#include "bank/commdefs.h"

#include <iostream>

int main()
{
    TDataBanker bank;
    std::cout << DBSIGNATURE << '\n';
    return 0;
}
