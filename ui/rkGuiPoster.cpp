/*
 * Wraps Qt's queued invocation on the application object, so that a task runs later from the event
 * loop and never inside the posting call.
 */
#include "ui/rkGuiPoster.h"

#include <QCoreApplication>
#include <QMetaObject>

rkWorkerChannel::Poster rkGuiPoster()
{
    return [](std::function<void()> task) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
    };
}
