// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFormHelp.h"

#include "platform/gui/Fonts.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

TFormHelp::TFormHelp(QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("FormHelp"));
    setAccessibleName(QStringLiteral("Guida di Brivola"));
    setWindowTitle(QStringLiteral("Brivola :  Guida"));
    setFont(AppFont(13));
    resize(640, 600);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setAccessibleName(QStringLiteral("Testo della guida"));
    Browser->setOpenLinks(false);
    // Bold and headings in the family whose bold face is real, as everywhere else in the program.
    Browser->document()->setDefaultStyleSheet(
        QStringLiteral("b, h1, h2, h3 { font-family: '%1'; }").arg(AppFont(13, true).family()));
    QFile guide(QStringLiteral(":/help/guida.html"));
    if (guide.open(QIODevice::ReadOnly))
    {
        // The keys as the menus show them, so that the guide matches the platform's own keys.
        QString html = QString::fromUtf8(guide.readAll());
        if (pOwner)
            for (const QAction* pAction : pOwner->findChildren<QAction*>())
                if (!pAction->objectName().isEmpty() && !pAction->shortcut().isEmpty())
                    html.replace(QLatin1Char('{') + pAction->objectName() + QLatin1Char('}'),
                                 pAction->shortcut().toString(QKeySequence::NativeText).toHtmlEscaped());
        m_Html = html;
    }
    ShowFor(false);

    ButtonClose = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAccessibleName(QStringLiteral("Chiudi"));
    ButtonClose->setDefault(true);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* pColumn = new QVBoxLayout(this);
    pColumn->addWidget(Browser, 1);
    auto* pRow = new QHBoxLayout;
    pRow->addStretch(1);
    pRow->addWidget(ButtonClose);
    pColumn->addLayout(pRow);
    // The reader starts in the text, so that the arrows scroll it; Esc closes the window.
    Browser->setFocus();
}

void TFormHelp::ShowFor(bool bTrueFalse)
{
    if (m_nShown == int(bTrueFalse))
        return;
    m_nShown = int(bTrueFalse);
    // The guide holds a passage for each kind of bank between <!--kind--> and <!--/kind-->; the
    // other kind's passages go.
    QString html = m_Html;
    const QString drop = bTrueFalse ? QStringLiteral("tre") : QStringLiteral("vf");
    html.remove(QRegularExpression(QStringLiteral("<!--%1-->.*?<!--/%1-->").arg(drop),
                                   QRegularExpression::DotMatchesEverythingOption));
    Browser->setHtml(html);
}
