#include "app/qt/click_event_time.h"

#include <QAbstractButton>
#include <QInputEvent>

#include <utility>

namespace morvel::qt {

ClickEventTime::ClickEventTime(QAbstractButton& button) : QObject(&button) { button.installEventFilter(this); }

std::optional<std::uint32_t> ClickEventTime::take() { return std::exchange(latest_, std::nullopt); }

bool ClickEventTime::eventFilter(QObject*, QEvent* event) {
    // The button clicks on the release of the mouse or of Space, and on the
    // press of Return or Enter; the filter sees each before the button.
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            latest_ = static_cast<std::uint32_t>(static_cast<QInputEvent*>(event)->timestamp());
            break;
        default: break;
    }
    return false;
}

}  // namespace morvel::qt
