#include "app/qt/launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtGlobal>
#include <QVariantMap>

namespace morvel::qt {

void LauncherEntry::showProgress(double progress) {
    // A file's end and the next one's start are the same share: one
    // signal, not two, for each file.
    if (shown_ && progress == shownProgress_) return;
    update(progress, true);
}

void LauncherEntry::hideProgress() {
    // An entry that never showed progress is not told to hide it.
    if (shownBefore_) update(0.0, false);
}

void LauncherEntry::update(double progress, bool visible) {
    if (visible) shownBefore_ = true;
    shown_ = visible;
    shownProgress_ = progress;
    // Without a session bus's address libdbus would start a bus of its own
    // for an X display; the launchers listen only where the desktop has
    // one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                   QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), progress);
    properties.insert(QStringLiteral("progress-visible"), visible);
    signal << QString::fromLatin1(kAppUri) << properties;
    bus.send(signal);
}

}  // namespace morvel::qt
