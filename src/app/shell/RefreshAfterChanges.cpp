// SPDX-License-Identifier: MIT
#include "shell/RefreshAfterChanges.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace pursekin {

ChangeSubscription refreshAfterChanges(QObject& view, ChangePath& changes, std::function<void()> refresh)
{
    // Shared by the listener and the refresh it queues: set from the first announcement to the refresh.
    auto queued = std::make_shared<bool>(false);
    return ChangeSubscription(changes, [target = QPointer<QObject>(&view), queued, refresh = std::move(refresh)] {
        if (!target || std::exchange(*queued, true)) {
            return;
        }
        // Queued on the view: Qt drops the call when the view is destroyed before it runs.
        QMetaObject::invokeMethod(
            target,
            [queued, refresh] {
                *queued = false;
                refresh();
            },
            Qt::QueuedConnection);
    });
}

} // namespace pursekin
