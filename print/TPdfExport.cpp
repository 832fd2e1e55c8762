// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TPdfExport.h"

#include "TPrintLayout.h"

#include "platform/core/AtomicFile.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

// Builds the whole PDF in memory first and hands the finished bytes to the atomic file write, so a
// layout that throws has not yet touched Path.
std::string TPdfExport::Bytes(const TPrintDocument& Document, const std::u16string& Title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is read, so nothing can still add
        // to the bytes being copied.
        QPdfWriter writer(&buffer);
        // Must come before Print, which derives its layout width and height from this page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12),
                                         QPageLayout::Millimeter));
        // Coordinates only: pictures keep their own pixels whatever this says.
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Brivola"));
        writer.setTitle(QString::fromStdU16String(Title));
        TPrintLayout::Print(Document, writer);
    }
    const QByteArray& bytes = buffer.data();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TPdfExport::Write(const TPrintDocument& Document, const std::u16string& Title, const std::filesystem::path& Path)
{
    WriteFileAtomically(Path, Bytes(Document, Title));
}
