// SPDX-License-Identifier: MIT
#include "shell/Icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The icon lives in the program's static library, whose resources are linked only when asked for by name.
static void initIconResource()
{
    Q_INIT_RESOURCE(pursekin);
}

namespace pursekin {

QIcon pursekinIcon()
{
    initIconResource();
    // Rendered here rather than left to Qt's SVG icon plug-in, which is not always installed: linking the renderer
    // makes the package depend on it.
    QSvgRenderer renderer(QStringLiteral(":/icons/pursekin.svg"));
    QIcon icon;
    if (!renderer.isValid()) {
        return icon;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace pursekin
