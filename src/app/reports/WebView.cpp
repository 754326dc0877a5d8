// SPDX-License-Identifier: MIT
#include "reports/WebView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace pursekin {

namespace {

WebView::Factory factory_ = nullptr;

/// Beside the executable in the build tree; under <prefix>/lib/pursekin when installed.
QString modulePath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/pursekin_web.so");
    return QFileInfo::exists(beside) ? beside : dir + QStringLiteral("/../lib/pursekin/pursekin_web.so");
}

} // namespace

void WebView::setFactory(Factory factory)
{
    factory_ = factory;
}

WebView* WebView::create(Workspace& workspace, QString& error)
{
    if (!factory_) {
        // Never unloaded: the views it makes and WebEngine itself live until the program ends.
        static QLibrary module;
        module.setFileName(modulePath());
        module.setLoadHints(QLibrary::PreventUnloadHint);
        if (!module.load()) {
            error = module.errorString();
            return nullptr;
        }
        if (!factory_) {
            error = QStringLiteral("%1 holds no page view.").arg(module.fileName());
            return nullptr;
        }
    }
    return factory_(workspace);
}

} // namespace pursekin
