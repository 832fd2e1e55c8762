// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBankImage.h"

#include "bank/TDbFileWriter.h"

TBankImage::TBankImage() : pHeader(NewDbHeader()) {}
