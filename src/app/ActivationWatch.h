// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells a window when another window of this program becomes active while it
// is shown; the desktop, other programs and the windows it opened itself (its
// message boxes, its popups) do not count.
//
// A window that keeps itself in front (Rule::KeepsFront) is told only when it
// should take the front back: never when the window now active keeps the
// front too, never for a modal box that must be answered first, and, with
// several such windows open, only the one most recently in front is told.
// So no two windows can pull the front from each other for ever.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QWindow;

class ActivationWatch : public QObject {
    Q_OBJECT
public:
    enum class Rule {
        Notify, // told of every loss (a box that closes)
        KeepsFront, // told when it should come back to the front
    };

    // Owned by the watched window; Rule::Notify.
    ActivationWatch(QWidget* window, std::function<void()> onLost);
    ActivationWatch(QWidget* window, Rule rule, std::function<void()> onLost);
    ~ActivationWatch() override;

    // While suspended the rule does nothing: the window's own command is
    // moving the activation (to the page it shows, to a window it opens).
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool isSuspended() const { return m_suspended; }

    // Whether a window keeps itself in front (it carries the "keepsFront" property).
    static bool keepsFront(const QWidget* window);
    static const char* const kKeepsFrontProperty;

private:
    void focusWindowChanged(QWindow* now);
    bool ownedByWatched(const QWidget* other) const;
    bool mostRecentlyInFront() const;

    QWidget* m_window;
    Rule m_rule;
    std::function<void()> m_onLost;
    bool m_wasActive = false;
    bool m_suspended = false;
};
