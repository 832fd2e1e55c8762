// Brivola: entry point.
#include "app/Brivola.h"

int main(int argc, char** argv)
{
    return BrivolaMain(argc, argv);
}
