// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

// The program's exception family. Messages are UTF-8 and written for the candidate:
// the default handler shows them as they are.

/// Base of every error that the program reports to the user by its message.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
    /// The message as shown to the user (UTF-8).
    std::string Message() const { return what(); }
};

/// A text that is not a number of the kind asked for; the message names the text.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

/// A file that cannot be opened, read or written; the message names the file and the reason.
class EFileError : public Exception
{
public:
    using Exception::Exception;
};

/// A file that the system could not open, read or write: the message is "FILE: REASON", and the
/// parts are kept for callers that word the message themselves. Errno is the system's error
/// number (EINVAL for a file of the wrong kind, whose Reason says so).
class ESystemFileError : public EFileError
{
public:
    ESystemFileError(const std::string& FileName, const std::string& Reason, int nErrno)
        : EFileError(FileName + ": " + Reason), m_FileName(FileName), m_Reason(Reason), m_nErrno(nErrno)
    {
    }
    const std::string& FileName() const { return m_FileName; }
    const std::string& Reason() const { return m_Reason; }
    int Errno() const { return m_nErrno; }

private:
    std::string m_FileName;
    std::string m_Reason;
    int m_nErrno;
};

/// A file that could not be read.
class EReadError : public ESystemFileError
{
public:
    using ESystemFileError::ESystemFileError;
};

/// A file that could not be written; the earlier file, if any, is as it was.
class EWriteError : public ESystemFileError
{
public:
    using ESystemFileError::ESystemFileError;
};

/// A file that changed size while it was read: the bytes read are not one file.
class EFileChangedError : public EFileError
{
public:
    using EFileError::EFileError;
};

/// Picture bytes that cannot be decoded.
class EInvalidGraphic : public Exception
{
public:
    using Exception::Exception;
};
