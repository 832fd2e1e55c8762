// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TProfiles.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileLock.h"
#include "platform/core/SystemError.h"
#include "platform/core/Utf8.h"

#include <algorithm>
#include <system_error>

namespace
{

// Keeps each profile as a folder on disk, with no index beside it: the list of profiles is read
// back by decoding the folder names, and Check decides which names may exist. Changes test their
// conditions first, then act, and report failure as EFileError. A window using a profile holds a
// shared lock on a mark file inside its folder; renaming and deleting ask for that lock alone, and
// so are refused while another window has it.
constexpr char PREFIX[] = "p-";
// In each profile's folder, the file that the windows using it hold a lock on.
constexpr char IN_USE[] = ".in-uso";

// A character that shows nothing, or turns the direction of the text around it: a name holding
// one could pass for another ("\u202EannA" shows as "Anna").
bool IsInvisible(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE0FFF);
}
constexpr char HEX[] = "0123456789abcdef";

// The underscore is left out because it opens an escape, capitals because "Anna" and "anna" would
// share a folder where file names ignore case. Folders already on disk depend on this set:
// changing it would make some of them unreadable as profiles.
bool IsKept(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Takes lower-case digits only, so that "_4A" is no second spelling of "_4a". The search ends
// before the table's closing null, which would otherwise count as a digit.
int HexValue(char c)
{
    const char* p = std::find(HEX, HEX + 16, c);
    return p == HEX + 16 ? -1 : static_cast<int>(p - HEX);
}

[[noreturn]] void Fail(const std::string& What, const std::error_code& Error)
{
    throw EFileError(What + ": " + SystemErrorItalian(Error.value()));
}

} // namespace

TProfiles::TProfiles(std::filesystem::path DataFolder) : m_Root(std::move(DataFolder) / "profili") {}

std::string TProfiles::FolderName(const std::string& Name)
{
    std::string folder = PREFIX;
    for (const char c : Name)
    {
        // A plain char may be negative, and its high half would then index before the table.
        // "Anna" becomes "p-_41nna", and an accented letter of two bytes becomes two escapes.
        const auto byte = static_cast<unsigned char>(c);
        if (IsKept(byte))
            folder += c;
        else
        {
            folder += '_';
            folder += HEX[byte >> 4];
            folder += HEX[byte & 15];
        }
    }
    return folder;
}

std::optional<std::string> TProfiles::NameOfFolder(const std::string& Folder)
{
    // The prefix alone would stand for the empty name.
    if (Folder.rfind(PREFIX, 0) != 0 || Folder.size() == 2)
        return std::nullopt;
    std::string name;
    for (std::size_t i = 2; i < Folder.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(Folder[i]);
        if (IsKept(c))
            name += Folder[i];
        else if (c == '_' && i + 2 < Folder.size() && HexValue(Folder[i + 1]) >= 0 && HexValue(Folder[i + 2]) >= 0)
        {
            const int nByte = HexValue(Folder[i + 1]) * 16 + HexValue(Folder[i + 2]);
            if (IsKept(static_cast<unsigned char>(nByte)))
                return std::nullopt; // written plainly by FolderName: not a name of ours
            name += static_cast<char>(nByte);
            // Steps over the two digits; the loop's own step passes the underscore.
            i += 2;
        }
        else
            return std::nullopt;
    }
    // Well-formed escapes can still spell broken UTF-8 or a refused character. Such a folder is
    // passed over, so a name returned here can be given to the other methods.
    return Check(name).empty() ? std::optional<std::string>(name) : std::nullopt;
}

std::string TProfiles::Check(const std::string& Name)
{
    if (Name.empty())
        return "Il nome del profilo \u00E8 vuoto.";
    // Counts decoded characters, while i moves by bytes: a letter of two bytes takes one of the
    // twenty places.
    std::size_t nChars = 0;
    for (std::size_t i = 0; i < Name.size(); ++nChars)
    {
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(std::string_view(Name).substr(i), c);
        // Must come before i moves on: a length of 0 would keep the loop on the same byte for
        // ever.
        if (n == 0)
            return "Il nome del profilo non \u00E8 testo UTF-8.";
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            return "Il nome del profilo contiene un carattere di controllo.";
        if (IsInvisible(c))
            return "Il nome del profilo contiene un carattere invisibile o che cambia la direzione del testo.";
        i += n;
    }
    if (nChars > MAXNAMECHARS || FolderName(Name).size() > MAXFOLDERNAME)
        return "Il nome del profilo \u00E8 troppo lungo: al massimo " + std::to_string(MAXNAMECHARS) + " caratteri.";
    return {};
}

std::filesystem::path TProfiles::FolderOf(const std::string& Name) const
{
    return m_Root / FolderName(Name);
}

std::filesystem::path TProfiles::HistoryOf(const std::string& Name) const
{
    return FolderOf(Name) / "studio.sqlite";
}

std::vector<std::string> TProfiles::Names() const
{
    std::vector<std::string> names;
    std::error_code error;
    // Before the first Create the root may not exist; the error then ends the loop at once and the
    // list is empty.
    for (std::filesystem::directory_iterator it(m_Root, error), end; !error && it != end; it.increment(error))
    {
        // Kept apart from the loop's error, so that one entry that cannot be examined is skipped
        // without ending the listing.
        std::error_code kind;
        if (!it->is_directory(kind))
            continue;
        if (const auto name = NameOfFolder(it->path().filename().string()))
            names.push_back(*name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool TProfiles::Exists(const std::string& Name) const
{
    std::error_code error;
    // The name is checked before the disk is asked, and a folder that cannot be examined counts as
    // absent.
    return Check(Name).empty() && std::filesystem::is_directory(FolderOf(Name), error);
}

void TProfiles::CheckNew(const std::string& Name) const
{
    if (const std::string why = Check(Name); !why.empty())
        throw EFileError(why);
    if (Exists(Name))
        throw EFileError("Esiste gi\u00E0 un profilo di nome \"" + Name + "\".");
}

void TProfiles::Create(const std::string& Name)
{
    CheckNew(Name);
    std::error_code error;
    std::filesystem::create_directories(m_Root, error);
    if (!error)
        std::filesystem::create_directory(FolderOf(Name), error);
    if (error)
        Fail("Impossibile creare il profilo \"" + Name + "\"", error);
}

std::unique_ptr<TFileLock> TProfiles::Use(const std::string& Name) const
{
    if (!Exists(Name))
        return nullptr;
    // Not taken alone, so several windows can use the same profile at once.
    return TFileLock::Take(FolderOf(Name) / IN_USE, false);
}

std::unique_ptr<TFileLock> TProfiles::RequireUnused(const std::string& Name, const char* szWhat) const
{
    // Taken alone: only when no window holds it, and held through the change, so that no window
    // takes the profile meanwhile. A folder where the mark cannot even be made is left to the
    // step that follows, which says why.
    std::error_code error;
    // No mark file means no window holds one. Null here lets the caller go on; a refusal is always
    // thrown.
    if (!std::filesystem::exists(FolderOf(Name) / IN_USE, error))
        return nullptr;
    std::unique_ptr<TFileLock> pAlone = TFileLock::Take(FolderOf(Name) / IN_USE, true);
    if (!pAlone)
        throw EFileError("Il profilo \"" + Name + "\" \u00E8 in uso in un'altra finestra di Brivola: non si pu\u00F2 " +
                         szWhat + ". Chiudere prima quella finestra o passare l\u00EC a un altro profilo.");
    // Where the lock cannot last through a change to the folder, it is let go before the caller
    // makes that change.
    if (!TFileLock::KeptThroughFolderChanges())
        pAlone.reset();
    return pAlone;
}

void TProfiles::RenameUsed(const std::string& From, const std::string& To, std::unique_ptr<TFileLock>& Held)
{
    // This window's own mark would make Rename find the profile in use, so it goes first.
    Held.reset();
    try
    {
        Rename(From, To);
    }
    catch (...)
    {
        // The profile still has its old name, so it is marked again before the caller sees the
        // error. Held may be null afterwards if the mark cannot be made.
        Held = Use(From);
        throw;
    }
    Held = Use(To);
}

void TProfiles::Rename(const std::string& From, const std::string& To)
{
    if (!Exists(From))
        throw EFileError("Il profilo \"" + From + "\" non esiste.");
    // From still exists at this point, so renaming a profile to its own name is refused.
    CheckNew(To);
    // Named so that the lock lives until the function returns; an unnamed result would be released
    // before the move.
    const auto pAlone = RequireUnused(From, "rinominare");
    std::error_code error;
    std::filesystem::rename(FolderOf(From), FolderOf(To), error);
    if (error)
        Fail("Impossibile rinominare il profilo \"" + From + "\"", error);
}

void TProfiles::Remove(const std::string& Name)
{
    if (!Exists(Name))
        throw EFileError("Il profilo \"" + Name + "\" non esiste.");
    const auto pAlone = RequireUnused(Name, "eliminare");
    std::error_code error;
    // Takes the mark file along with the history. What was deleted before a failure stays deleted.
    std::filesystem::remove_all(FolderOf(Name), error);
    if (error)
        Fail("Impossibile eliminare il profilo \"" + Name + "\"", error);
}
