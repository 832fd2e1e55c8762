// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt window, the baseline of bench/memory-with-bank: what any Qt Widgets program holds before
// it does anything of its own.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Finestra vuota"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
