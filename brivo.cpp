// Brivola: entry point.
#include "forms/TFormMain.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <exception>

namespace
{

// Every event handler that can fail runs through RunGuarded already; this catches what a
// Qt-internal path might still let through, so that no exception crosses the event loop.
class TBrivolaApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        try
        {
            return QApplication::notify(pReceiver, pEvent);
        }
        catch (const std::exception& e)
        {
            ShowException(e);
        }
        catch (...)
        {
            ShowUnknownException();
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    TBrivolaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brivola"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brivola"));
    QApplication::setDesktopFileName(QStringLiteral("brivola"));
    QIcon icon;
    for (int nSize : {32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/brivola-%1.png").arg(nSize));
    QApplication::setWindowIcon(icon);
    try
    {
        RegisterAppFonts();
        TFormMain mainWindow;
        FormMain = &mainWindow;
        mainWindow.show();

        // A database named on the command line opens exactly as one chosen in the open dialog.
        const QStringList args = QApplication::arguments();
        if (args.size() > 1)
            RunGuarded([&] { mainWindow.OpenDatabaseFile(ToPath(args.at(1))); });

        const int nResult = QApplication::exec();
        FormMain = nullptr;
        return nResult;
    }
    catch (const std::exception& e)
    {
        ShowException(e);
    }
    catch (...)
    {
        ShowUnknownException();
    }
    return 0;
}
