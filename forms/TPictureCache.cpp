// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TPictureCache.h"

// The list keeps the pictures in order of use and the index maps each key to its list node, so
// nothing here searches the list. List, index and byte total must change together.
TPictureCache::TPictureCache(std::size_t nMaxBytes) : m_nMaxBytes(nMaxBytes) {}

const TCardPicture* TPictureCache::Find(const void* pRecord)
{
    const auto it = m_Index.find(pRecord);
    if (it == m_Index.end())
        return nullptr;
    // splice() relinks the node without copying the picture, and the iterator in the index stays
    // valid.
    m_Entries.splice(m_Entries.begin(), m_Entries, it->second);
    return &it->second->Picture;
}

void TPictureCache::Add(const void* pRecord, const TCardPicture& Picture)
{
    // The old entry goes first, so its bytes are not counted twice.
    if (const auto it = m_Index.find(pRecord); it != m_Index.end())
    {
        m_nBytes -= it->second->nBytes;
        m_Entries.erase(it->second);
        m_Index.erase(it);
    }
    // A failed picture keeps only its message; count a little for it all the same.
    const std::size_t nBytes = static_cast<std::size_t>(Picture.Pixmap.width()) *
                                   static_cast<std::size_t>(Picture.Pixmap.height()) *
                                   static_cast<std::size_t>(Picture.Pixmap.depth()) / 8 +
                               static_cast<std::size_t>(Picture.Error.size()) * sizeof(QChar) + sizeof(TEntry);
    if (nBytes > m_nMaxBytes)
        return;
    // Ends with the list empty at the latest: the total is then 0 and nBytes alone fits.
    while (m_nBytes + nBytes > m_nMaxBytes)
    {
        m_nBytes -= m_Entries.back().nBytes;
        // The key is read from the entry, so pop_back() comes last.
        m_Index.erase(m_Entries.back().pRecord);
        m_Entries.pop_back();
    }
    m_Entries.push_front({pRecord, Picture, nBytes});
    m_Index[pRecord] = m_Entries.begin();
    m_nBytes += nBytes;
}

void TPictureCache::Clear()
{
    m_Index.clear();
    m_Entries.clear();
    m_nBytes = 0;
}

int TPictureCache::Count() const
{
    return static_cast<int>(m_Entries.size());
}

std::size_t TPictureCache::Bytes() const
{
    return m_nBytes;
}
