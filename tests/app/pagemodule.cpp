// SPDX-License-Identifier: MIT
// The program loads its web page view as a module of its own when the first page opens; every other GUI test links
// the view in. This one is built like the program (its whole self exported for the module) and opens a page through
// the module the build made, as the program does.
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include "guisupport/GuiHarness.h"
#include "guisupport/GuiTestBase.h"
#include "reports/WebView.h"
#include "shell/Main.h"

using namespace pursekin;
using namespace pursekin::test;

class tst_PageModule : public GuiTestBase
{
    Q_OBJECT

private slots:
    void helpOpensThroughTheModule()
    {
        Main& main = harness().start();
        main.show();
        main.findChild<QAction*>("mnuHelpHelp")->trigger();
        auto* view = main.findChild<WebView*>();
        QVERIFY2(view, "no page view: the module did not load");
        QCOMPARE(view->metaObject()->className(), "pursekin::fWB");
        QObject* browser = view->findChild<QObject*>("wb");
        QVERIFY(browser);
        QSignalSpy loaded(browser, SIGNAL(loadFinished(bool)));
        QVERIFY(loaded.wait(240000));
        QVERIFY(loaded.first().first().toBool());
        QCOMPARE(view->windowTitle(), QString("Help"));
    }
};

int main(int argc, char** argv)
{
    // As the program does: the module's Qt WebEngine arrives after the application exists, too late to ask for the
    // shared OpenGL context itself.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_PageModule test;
    return QTest::qExec(&test, argc, argv);
}
#include "pagemodule.moc"
