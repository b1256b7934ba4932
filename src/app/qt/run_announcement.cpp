/*
 * Keeps a one-pixel child widget hidden until announce names and shows it, while a factory,
 * installed with the first such widget, gives it the notification role.
 */
#include "app/qt/run_announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace morvel::qt {
namespace {

// RunAnnouncement declares no meta-object, so the class name passed in is only QWidget's; the
// dynamic_cast tells it from other widgets.
QAccessibleInterface* notificationRole(const QString&, QObject* object) {
    auto* announcement = dynamic_cast<RunAnnouncement*>(object);
    return announcement ? new QAccessibleWidget(announcement, QAccessible::Notification) : nullptr;
}

}  // namespace

RunAnnouncement::RunAnnouncement(QWidget& window) : QWidget(&window) {
    static const bool installed = [] {
        QAccessible::installFactory(notificationRole);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("runAnnouncement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A pixel in the corner that draws nothing: a screen reader may skip an
    // object of no size.
    setGeometry(0, 0, 1, 1);
    hide();
}

void RunAnnouncement::announce(const QString& text) {
    // Hidden first because show() does nothing on a visible widget; the name is set before
    // showing, so a reader finds it there.
    withdraw();
    if (text.isEmpty()) return;
    setAccessibleName(text);
    show();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void RunAnnouncement::withdraw() {
    hide();
    setAccessibleName(QString());
}

}  // namespace morvel::qt
