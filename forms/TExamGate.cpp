// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TExamGate.h"

#include "platform/gui/Fonts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a hidden panel with a title, the rules and a start button in one column, and turns a
// click or Enter into the signal Started. The constructor leaves the rules label empty, so
// SetRules has to run before the panel is shown. Nothing here starts a clock or hides the panel
// again: that is left to whatever is connected to Started.
TExamGate::TExamGate(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("ExamGate"));
    setAccessibleName(QStringLiteral("Esame di oggi"));
    auto* pColumn = new QVBoxLayout(this);
    pColumn->setContentsMargins(40, 24, 40, 24);
    pColumn->setSpacing(14);
    LabelTitle = new QLabel(QStringLiteral("Esame di oggi"), this);
    LabelTitle->setObjectName(QStringLiteral("LabelExamTitle"));
    LabelTitle->setFont(AppFont(20, true));
    pColumn->addWidget(LabelTitle);
    LabelRules = new QLabel(this);
    LabelRules->setObjectName(QStringLiteral("LabelExamRules"));
    LabelRules->setFont(AppFont(14));
    LabelRules->setWordWrap(true);
    pColumn->addWidget(LabelRules);
    ButtonStart = new QPushButton(QStringLiteral("Inizia l'esame"), this);
    ButtonStart->setObjectName(QStringLiteral("ButtonStartExam"));
    ButtonStart->setAccessibleName(QStringLiteral("Inizia l'esame"));
    ButtonStart->setFont(AppFont(16, true));
    ButtonStart->setMinimumSize(220, 44);
    ButtonStart->setAutoDefault(true);
    ButtonStart->setDefault(true);
    pColumn->addWidget(ButtonStart, 0, Qt::AlignLeft);
    pColumn->addStretch(1);
    connect(ButtonStart, &QPushButton::clicked, this, &TExamGate::Started);
    hide();
}

void TExamGate::SetRules(int nStatements, int nMinutes, int nMaxErrors)
{
    // Each arg fills the lowest marker still open, so the calls must keep the order of the text:
    // 30, 1 and 4 give "30 affermazioni, 1 minuto, al massimo 4 errori".
    const QString rules =
        QStringLiteral("%1 affermazioni, %2 %3, al massimo %4 errori; un'affermazione senza risposta conta come "
                       "errore. Le risposte si correggono alla consegna o allo scadere del tempo. L'orologio parte "
                       "quando inizi.")
            .arg(nStatements)
            .arg(nMinutes)
            .arg(nMinutes == 1 ? QStringLiteral("minuto") : QStringLiteral("minuti"))
            .arg(nMaxErrors);
    LabelRules->setText(rules);
    // Repeated on the button, so that a screen reader can say the rules when the focus is there.
    ButtonStart->setAccessibleDescription(rules);
}

void TExamGate::keyPressEvent(QKeyEvent* pEvent)
{
    // For Enter while the panel itself has the focus; the button, being autoDefault, clicks itself
    // on Enter and keeps the key, so Started is emitted once.
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)
    {
        emit Started();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}
