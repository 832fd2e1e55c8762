// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Brivola: entry point.
#include "app/Brivola.h"

int main(int argc, char** argv)
{
    return BrivolaMain(argc, argv);
}
