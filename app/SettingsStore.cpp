// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SettingsStore.h"

#include "platform/core/Exceptions.h"
#include "platform/gui/Conversions.h"
#include "study/TProfiles.h"

#include <QSettings>

namespace
{

// Keeps the quiz settings, the last bank, the profile names and the school's name in one QSettings
// store, which each access opens afresh, so no state is held between calls. The settings sit in
// one group per profile, chosen by GroupOf; the other values have fixed keys outside those groups.
// Reading lays the kept values over the caller's defaults. Values and SaveValues share keys and
// text forms and must change together.
const QString GROUP = QStringLiteral("Impostazioni");
const QString LASTBANK = QStringLiteral("UltimoDatabase");
const QString LASTPROFILE = QStringLiteral("Profili/Ultimo");
const QString MAINPROFILE = QStringLiteral("Profili/Principale");
// brivo-dbtool reads this one too, for its sheets.
const QString SCHOOL = QStringLiteral("Autoscuola");

// Each call builds a new object in the caller's place. Used as a temporary, it writes its changes
// out when it is destroyed at the end of the statement.
QSettings Store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brivola"),
                     QStringLiteral("Brivola"));
}

// A kept text only when it converts as its field is read; else the default.
template <typename TConvert> QString Checked(const QVariant& Kept, const QString& Default, TConvert Convert)
{
    const QString text = Kept.toString();
    try
    {
        // Called only for the exception it may throw: the converted value is dropped and the text
        // itself is returned.
        Convert(text);
        return text;
    }
    catch (const Exception&)
    {
        return Default;
    }
}

// A missing key gives an invalid QVariant, whose toInt fails just as it does for "abc", so both
// give nDefault.
int CheckedInt(const QVariant& Kept, int nDefault)
{
    bool bOk = false;
    const int n = Kept.toInt(&bOk);
    return bOk ? n : nDefault;
}

// The group a profile's settings are kept in: the first profile's where they always were, every
// other profile's under its folder's name, which any name has and no two names share.
QString GroupOf(const QString& Profile)
{
    if (Profile.isEmpty())
        return GROUP;
    // A folder name of "anna" gives "Profili/anna/Impostazioni", so removing that group leaves
    // "Profili/Ultimo" and "Profili/Principale" alone.
    return QStringLiteral("Profili/") + QString::fromStdString(TProfiles::FolderName(Profile.toStdString())) +
           QLatin1Char('/') + GROUP;
}

// The mode is kept as a word, not as the enum's number, so reordering TQuizMode does not change
// what a kept file means. A new mode needs a row here, or SaveValues writes no word for it.
const std::pair<TQuizMode, const char*> MODES[] = {{TQuizMode::Topics, "argomenti"},
                                                   {TQuizMode::IndexFile, "indici"},
                                                   {TQuizMode::ExamSimulation, "simulazione"},
                                                   {TQuizMode::TodaysExam, "esame"},
                                                   {TQuizMode::Review, "ripasso"}};

} // namespace

std::optional<TSetupValues> TSettingsStore::Values(const TSetupValues& Defaults, const QString& Profile)
{
    QSettings s = Store();
    const QString group = GroupOf(Profile);
    s.beginGroup(group);
    // No key directly in the group means that nothing was kept for this profile.
    if (s.childKeys().isEmpty())
        return std::nullopt;
    TSetupValues v = Defaults;
    // The default goes through the same toString, as "true" or "false", so a missing key comes out
    // as bDefault.
    auto flag = [&](const char* szKey, bool bDefault)
    { return s.value(QLatin1String(szKey), bDefault).toString() == QStringLiteral("true"); };
    v.nTopicSelector = CheckedInt(s.value(QStringLiteral("Argomenti")), Defaults.nTopicSelector);
    const QString mode = s.value(QStringLiteral("Modo")).toString();
    // A word that matches no row leaves this default. The loop over the old flags also takes a
    // mode still equal to it as "none found yet": with Topics as default and both EsameDiOggi and
    // Ripasso ticked, TodaysExam wins.
    v.Mode = Defaults.Mode;
    for (const auto& [value, szName] : MODES)
        if (mode == QLatin1String(szName))
            v.Mode = value;
    // Kept before the way of composing was one choice: a flag for each, the first ticked wins.
    if (mode.isEmpty())
        for (const auto& [value, szKey] :
             {std::pair{TQuizMode::TodaysExam, "EsameDiOggi"}, std::pair{TQuizMode::Review, "Ripasso"},
              std::pair{TQuizMode::ExamSimulation, "SimulazioneEsame"},
              std::pair{TQuizMode::IndexFile, "IndiciDaFile"}})
            if (v.Mode == Defaults.Mode && flag(szKey, false))
                v.Mode = value;
    v.IndexFile = s.value(QStringLiteral("FileIndici"), Defaults.IndexFile).toString();
    v.nQuizCount = CheckedInt(s.value(QStringLiteral("NumeroDomande")), Defaults.nQuizCount);
    v.Threshold = Checked(s.value(QStringLiteral("SogliaErrore")), Defaults.Threshold, StrToDecimal);
    v.bCorrectInstantly = flag("CorreggeSubito", Defaults.bCorrectInstantly);
    v.bAutoScroll = flag("Autoscorrimento", Defaults.bAutoScroll);
    v.nExamMinutes = CheckedInt(s.value(QStringLiteral("MinutiEsame")), Defaults.nExamMinutes);
    v.nSpeechRate = CheckedInt(s.value(QStringLiteral("VelocitaLettura")), Defaults.nSpeechRate);
    v.bReadOnArrival = flag("LeggiQuandoArriva", Defaults.bReadOnArrival);
    v.bRemember = flag("RicordaProgressi", Defaults.bRemember);
    return v;
}

void TSettingsStore::SaveValues(const TSetupValues& v, const QString& Profile)
{
    QSettings s = Store();
    s.beginGroup(GroupOf(Profile));
    // Written as words because Values compares with the text "true".
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    s.setValue(QStringLiteral("Argomenti"), v.nTopicSelector);
    for (const auto& [value, szName] : MODES)
        if (v.Mode == value)
            s.setValue(QStringLiteral("Modo"), QLatin1String(szName));
    // Modo now holds the choice, and Values reads these old flags only when Modo is empty.
    for (const char* szOld : {"IndiciDaFile", "SimulazioneEsame", "EsameDiOggi", "Ripasso"})
        s.remove(QLatin1String(szOld));
    s.setValue(QStringLiteral("FileIndici"), v.IndexFile);
    s.setValue(QStringLiteral("NumeroDomande"), v.nQuizCount);
    s.setValue(QStringLiteral("SogliaErrore"), v.Threshold);
    s.setValue(QStringLiteral("CorreggeSubito"), flag(v.bCorrectInstantly));
    s.setValue(QStringLiteral("Autoscorrimento"), flag(v.bAutoScroll));
    s.setValue(QStringLiteral("MinutiEsame"), v.nExamMinutes);
    s.setValue(QStringLiteral("VelocitaLettura"), v.nSpeechRate);
    s.setValue(QStringLiteral("LeggiQuandoArriva"), flag(v.bReadOnArrival));
    s.setValue(QStringLiteral("RicordaProgressi"), flag(v.bRemember));
}

std::optional<std::filesystem::path> TSettingsStore::LastBank()
{
    const QString text = Store().value(LASTBANK).toString();
    if (text.isEmpty())
        return std::nullopt;
    return ToPath(text);
}

void TSettingsStore::SaveLastBank(const std::filesystem::path& Path)
{
    // Kept whole, so that a start from another folder finds it.
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(Path, error);
    // absolute reports a failure through error instead of throwing; the path is then kept as it
    // was given.
    Store().setValue(LASTBANK, FromPath(error ? Path : whole));
}

QString TSettingsStore::LastProfile()
{
    return Store().value(LASTPROFILE).toString();
}

void TSettingsStore::SaveLastProfile(const QString& Name)
{
    Store().setValue(LASTPROFILE, Name);
}

QString TSettingsStore::MainProfileName()
{
    return Store().value(MAINPROFILE).toString();
}

void TSettingsStore::SaveMainProfileName(const QString& Name)
{
    Store().setValue(MAINPROFILE, Name);
}

QString TSettingsStore::School()
{
    // Cleaned on reading, not on saving: "  Scuola   Uno " comes out as "Scuola Uno".
    return Store().value(SCHOOL).toString().simplified();
}

void TSettingsStore::SaveSchool(const QString& Name)
{
    Store().setValue(SCHOOL, Name);
}

void TSettingsStore::RenameProfileValues(const QString& From, const QString& To)
{
    // Read before the old group is removed, and saved only after the removal, so the values
    // survive even when From and To are the same. What the old group lacks is filled from a
    // default-built TSetupValues.
    const std::optional<TSetupValues> kept = Values(TSetupValues(), From);
    ForgetProfileValues(From);
    if (kept)
        SaveValues(*kept, To);
}

void TSettingsStore::ForgetProfileValues(const QString& Profile)
{
    // For an empty name GroupOf gives the first profile's group; without this test its settings
    // would be removed.
    if (!Profile.isEmpty())
        Store().remove(GroupOf(Profile));
}

void TSettingsStore::Forget()
{
    QSettings s = Store();
    // Taken before clear() empties the store. As QVariants they tell an absent key, which is
    // invalid, from one kept with an empty text, so no key is written back that was not there.
    const QVariant last = s.value(LASTPROFILE), main = s.value(MAINPROFILE), school = s.value(SCHOOL);
    // This takes the groups of all profiles and the last bank, not just the settings of the
    // profile in use.
    s.clear();
    if (last.isValid())
        s.setValue(LASTPROFILE, last);
    if (main.isValid())
        s.setValue(MAINPROFILE, main);
    if (school.isValid())
        s.setValue(SCHOOL, school);
}
