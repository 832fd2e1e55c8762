// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TQuestion.h"
#include "commdefs.h"

#include <cstddef>
#include <deque>
#include <iterator>

/// The items of a running quiz, owned here. A deque keeps every item where it was built while
/// more are appended, so the cards and the answer events may point at items until they are cleared.
/// Read like a list of item pointers: an index or a loop gives TXDBRecord*.
class TQuizItems
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TXDBRecord*;
        using difference_type = std::ptrdiff_t;
        using pointer = TXDBRecord* const*;
        using reference = TXDBRecord*;

        const_iterator() = default;
        explicit const_iterator(std::deque<TXDBRecord>::const_iterator It) : m_It(It) {}
        TXDBRecord* operator*() const { return const_cast<TXDBRecord*>(&*m_It); }
        const_iterator& operator++()
        {
            ++m_It;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_It;
            return before;
        }
        friend bool operator==(const const_iterator& A, const const_iterator& B) { return A.m_It == B.m_It; }

    private:
        std::deque<TXDBRecord>::const_iterator m_It;
    };
    using iterator = const_iterator;
    using value_type = TXDBRecord*;

    /// Appends an item for each position in Positions, showing that record of Records, numbered
    /// on from the items already held (the first item is number 1). Positions must be valid.
    void Build(const TVecDBRecords& Records, const TVecInt& Positions);
    /// The same over a bank's questions, whatever its file's version.
    void Build(const TVecQuestions& Questions, const TVecInt& Positions);

    // The items keep pointing into the bank's records: they must be cleared before the bank is.
    void clear() { m_Items.clear(); }
    std::size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }
    TXDBRecord* operator[](std::size_t nIndex) const { return const_cast<TXDBRecord*>(&m_Items[nIndex]); }
    const_iterator begin() const { return const_iterator(m_Items.begin()); }
    const_iterator end() const { return const_iterator(m_Items.end()); }

private:
    std::deque<TXDBRecord> m_Items;
};

using TVecPtrXDBRecords = TQuizItems;
