// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Fonts.h"

#include "FontFiles.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

namespace
{

QString& FamilyName()
{
    static QString family;
    return family;
}

// The family that bold texts are drawn in: one with a bold face of its own.
QString& BoldFamilyName()
{
    static QString family;
    return family;
}

bool HasBoldFace(const QString& Family)
{
    const QStringList styles = QFontDatabase::styles(Family);
    return std::any_of(styles.begin(), styles.end(),
                       [&](const QString& Style) { return QFontDatabase::weight(Family, Style) >= QFont::Bold; });
}

QFont BaseFont(bool bBold)
{
    QFont font;
    const QString& family = bBold && !BoldFamilyName().isEmpty() ? BoldFamilyName() : FamilyName();
    if (!family.isEmpty())
        font.setFamily(family);
    else
        font.setStyleHint(QFont::SansSerif);
    if (bBold && family == QStringLiteral("DejaVu Sans"))
        font.setStretch(QFont::SemiCondensed); // its condensed cut, where installed, is as wide as Tahoma
    font.setBold(bBold);
    return font;
}

} // namespace

bool RegisterAppFonts()
{
    if (!FamilyName().isEmpty())
        return true;
    for (const QString& path : AppFontFiles())
    {
        if (!QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0 && FamilyName().isEmpty() && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            FamilyName() = QFontDatabase::applicationFontFamilies(id).constFirst();
    }
    if (FamilyName().isEmpty() && QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        FamilyName() = QStringLiteral("Tahoma");

    // Without a bold face Qt thickens the regular one, but by a stroke fixed in logical pixels: on a
    // screen scaled by two it is half as thick and the text reads as regular. Bold texts therefore
    // take a family that has a real bold face.
    if (!FamilyName().isEmpty() && !HasBoldFace(FamilyName()) && HasBoldFace(QStringLiteral("DejaVu Sans")))
        BoldFamilyName() = QStringLiteral("DejaVu Sans");
    return !FamilyName().isEmpty();
}

QFont AppFont(int nPixelHeight, bool bBold)
{
    QFont font = BaseFont(bBold);
    font.setPixelSize(nPixelHeight);
    return font;
}

QFont AppFontPt(int nPointSize, bool bBold)
{
    QFont font = BaseFont(bBold);
    font.setPointSize(nPointSize);
    return font;
}
