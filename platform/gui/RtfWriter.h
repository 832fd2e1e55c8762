// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

class QFont;
class QString;
class QTextDocument;

// A small Rich Text Format writer for the text panes' Save As. The output is 7-bit text in code
// page 1252: characters the code page holds are written as \'hh, all others as \uN? (N the UTF-16
// unit as a signed 16-bit number, '?' what a reader without Unicode shows instead).

/// Writes Document as an RTF document: one paragraph per block, paragraphs separated by \par, each
/// run of text with its font, size, bold, italic, underline and (where one is set) colour. A run
/// without its own font takes the document's default font. An empty document gives a valid
/// document without text.
QByteArray DocumentToRtf(const QTextDocument& Document);

/// Writes plain text in one font as an RTF document; each line ('\n') becomes a paragraph.
QByteArray PlainTextToRtf(const QString& Text, const QFont& Font);

/// Escapes Text for the body of an RTF document: \, { and } by a backslash, tab as \tab, a line
/// separator (U+2028) as \line, characters above 127 as \'hh or \uN?; other control characters and
/// object placeholders (U+FFFC) are left out.
QByteArray RtfEscape(const QString& Text);
