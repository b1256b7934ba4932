#pragma once
// The time of the input event that clicked a button, as the event carries
// it: a click is handled when the window serves it, which can be long after
// it was made, and a double click is told by when its clicks were made.
#include <QObject>

#include <cstdint>
#include <optional>

class QAbstractButton;

namespace morvel::qt {

class ClickEventTime final : public QObject {
public:
    // Watches button's mouse releases and key presses and releases, the
    // events its clicked signal comes from.
    explicit ClickEventTime(QAbstractButton& button);

    // From the button's clicked handler: the time of the event that made
    // this click, in milliseconds of the event clock, cut to 32 bits; none
    // for a click the program made. Each time is taken once.
    std::optional<std::uint32_t> take();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::uint32_t> latest_;
};

}  // namespace morvel::qt
