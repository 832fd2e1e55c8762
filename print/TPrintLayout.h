// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TPrintData.h"

class QPagedPaintDevice;

/// Lays a document out on pages and paints them on any paged device: a PDF writer, a printer, the
/// print preview. A statement's card never straddles two pages; each section starts a page.
class TPrintLayout
{
public:
    /// Paints Document on Device, whose page size and margins are already set, and returns the
    /// number of pages painted. Throws EFileError when the device cannot be painted on.
    static int Print(const TPrintDocument& Document, QPagedPaintDevice& Device);
};
