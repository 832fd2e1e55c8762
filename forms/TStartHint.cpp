// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStartHint.h"

#include "platform/gui/Colors.h"
#include "platform/gui/Fonts.h"

#include <QDir>
#include <QKeySequence>

// Builds a framed, word-wrapped box of fixed width, which stays without text until SetKeys
// composes the hint from the shortcuts and the sample folder.
TStartHint::TStartHint(QWidget* pParent) : QLabel(pParent)
{
    setObjectName(QStringLiteral("LabelHint"));
    setAccessibleDescription(QStringLiteral("Come cominciare"));
    setWordWrap(true);
    setFixedWidth(560);
    setMargin(12);
    setFont(AppFont(15));
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, clInfoBk());
    // The text colour is fixed along with the background; a theme with light text could otherwise
    // be unreadable on it.
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

void TStartHint::SetKeys(const QKeySequence& Open, const QKeySequence& Guide, const QString& SampleFolder)
{
    QString hint = QStringLiteral("Per cominciare apri un database di domande: menu File \u2192 Apre il Database "
                                  "\u2026 (%1).")
                       .arg(Open.toString(QKeySequence::NativeText));
    if (!SampleFolder.isEmpty())
        hint += QStringLiteral("\n\nDue database di esempio si trovano nella cartella:\n%1\n\u2022 sample.db: domande "
                               "a tre risposte;\n\u2022 vero-falso.db: affermazioni vere o false, per l'esame di oggi "
                               "(Impostazioni \u2192 Preferenze \u2026).")
                    .arg(QDir::toNativeSeparators(SampleFolder));
    hint += QStringLiteral("\n\n%1 apre la guida.").arg(Guide.toString(QKeySequence::NativeText));
    // The whole text is rebuilt and replaced, so SetKeys can be called again when a key or the
    // folder changes.
    setText(hint);
}
