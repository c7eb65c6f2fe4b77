#pragma once
// Tells a window when another window of this program becomes active while it
// is shown; the desktop, other programs and the windows it opened itself (its
// message boxes, its popups) do not count.

#include <QObject>
#include <functional>

class QWidget;
class QWindow;

class ActivationWatch : public QObject {
    Q_OBJECT
public:
    // Owned by the watched window.
    ActivationWatch(QWidget* window, std::function<void()> onLost);

private:
    void focusWindowChanged(QWindow* now);
    bool ownedByWatched(const QWidget* other) const;

    QWidget* m_window;
    std::function<void()> m_onLost;
    bool m_wasActive = false;
};
