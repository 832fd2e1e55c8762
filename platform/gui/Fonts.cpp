#include "Fonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace
{

QString& FamilyName()
{
    static QString family;
    return family;
}

QFont BaseFont(bool bBold)
{
    QFont font;
    if (!FamilyName().isEmpty())
        font.setFamily(FamilyName());
    else
        font.setStyleHint(QFont::SansSerif);
    font.setBold(bBold);
    return font;
}

} // namespace

bool RegisterAppFonts()
{
    if (!FamilyName().isEmpty())
        return true;
    // Only the regular face: Qt draws Wine's separate bold face with a fallback font, while its
    // emboldening of the regular face gives a true bold Tahoma.
    const QStringList candidates = {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")};
    for (const QString& path : candidates)
    {
        if (!QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0 && FamilyName().isEmpty() && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            FamilyName() = QFontDatabase::applicationFontFamilies(id).constFirst();
    }
    if (FamilyName().isEmpty() && QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        FamilyName() = QStringLiteral("Tahoma");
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
