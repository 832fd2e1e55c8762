// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemError.h"

#include "Exceptions.h"

#include <cerrno>
#include <system_error>

// Turns error numbers and file errors into text for people, in English or in Italian.
// SystemErrorItalian answers from a fixed switch and passes any number it does not list on to
// SystemErrorText, which reads it as a POSIX errno value and not as a native Windows code.
// FileErrorItalian looks at the error's reason first and falls back on its number. Nothing is kept
// between calls.
std::string SystemErrorText(int nErrno)
{
    return std::generic_category().message(nErrno);
}

std::string SystemErrorItalian(int nErrno)
{
    switch (nErrno)
    {
    case ENOSPC: return "spazio esaurito sul disco";
#ifdef EDQUOT // not a number of Windows' C library
    case EDQUOT: return "quota del disco esaurita";
#endif
    case EFBIG: return "file troppo grande";
    case EACCES:
    case EPERM: return "permesso negato";
    case EROFS: return "il disco \u00E8 di sola lettura";
    case EIO: return "errore di lettura o scrittura sul dispositivo";
    case ENOENT: return "il file o la cartella non esiste";
    case ENOTDIR: return "una parte del percorso non \u00E8 una cartella";
    case EISDIR: return "\u00E8 una cartella";
    case ENAMETOOLONG: return "nome del file troppo lungo";
    case ELOOP: return "troppi collegamenti simbolici (forse un collegamento circolare)";
    case EMFILE:
    case ENFILE: return "troppi file aperti";
    case ENOMEM: return "memoria insufficiente";
    case EBUSY: return "il file \u00E8 in uso";
    case ETXTBSY: return "il file \u00E8 in uso da un programma";
    case EEXIST: return "il file esiste gi\u00E0";
    case ENXIO:
    case ENODEV: return "dispositivo non disponibile";
    case EXDEV: return "il file si trova su un altro disco";
#ifdef ESTALE // not a number of Windows' C library
    case ESTALE: return "il file non \u00E8 pi\u00F9 disponibile sul disco di rete";
#endif
    case EAGAIN: return "risorsa temporaneamente non disponibile";
    case EINTR: return "operazione interrotta";
    // EINVAL, for one, has no phrase above, so it comes out in the system's English.
    default: return SystemErrorText(nErrno);
    }
}

std::string FileErrorItalian(const ESystemFileError& Error)
{
    // Must come before the number is used: a file of the wrong kind is told by its reason alone,
    // and Errno() is not consulted for it.
    if (Error.Reason() == NOTREGULARFILE)
        return NOTREGULARFILEITALIAN;
    return SystemErrorItalian(Error.Errno());
}
