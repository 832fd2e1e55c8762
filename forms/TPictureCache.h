// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/commdefs.h"

#include <QPixmap>
#include <QString>
#include <cstddef>
#include <list>
#include <unordered_map>

/// A record's picture as a question card shows it: the decoded picture, or why it could not be decoded.
struct TCardPicture
{
    QPixmap Pixmap;
    QString Error; // empty when the picture was decoded
};

/// The pictures that the question cards decoded during one quiz, so that paging back to a
/// question decodes nothing. Keyed by the picture's bytes (a record, or a figure that questions
/// share), which stay put until the quiz is released;
/// the least recently shown picture goes first once the pixels exceed the bound.
class TPictureCache
{
public:
    /// Room for about 250 card-sized pictures.
    static constexpr std::size_t DEFAULTMAXBYTES = std::size_t(32) << 20;

    explicit TPictureCache(std::size_t nMaxBytes = DEFAULTMAXBYTES);
    TPictureCache(const TPictureCache&) = delete;
    TPictureCache& operator=(const TPictureCache&) = delete;

    /// The picture kept for pRecord, which becomes the most recently used; null when none is kept.
    const TCardPicture* Find(const void* pRecord);
    /// Keeps Picture for pRecord, dropping the least recently used ones to stay within the bound.
    /// A picture larger than the whole bound is not kept.
    void Add(const void* pRecord, const TCardPicture& Picture);
    /// Forgets every picture: a new quiz or a new database.
    void Clear();

    /// Pictures kept, and the bytes of their pixels.
    int Count() const;
    std::size_t Bytes() const;

private:
    struct TEntry
    {
        const void* pRecord;
        TCardPicture Picture;
        std::size_t nBytes;
    };
    std::size_t m_nMaxBytes;
    std::size_t m_nBytes = 0;
    std::list<TEntry> m_Entries; // most recently used first
    std::unordered_map<const void*, std::list<TEntry>::iterator> m_Index;
};
