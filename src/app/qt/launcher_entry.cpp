#include "app/qt/launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace morvel::qt {

void LauncherEntry::showProgress(double progress) { update(progress, true); }

void LauncherEntry::hideProgress() {
    // An entry that never showed progress is not told to hide it.
    if (shownBefore_) update(0.0, false);
}

void LauncherEntry::update(double progress, bool visible) {
    if (visible) shownBefore_ = true;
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
