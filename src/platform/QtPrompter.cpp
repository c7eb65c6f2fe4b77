// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <vector>

namespace {
// A while after the first page: the rest of the book is being read then,
// and the reader's first clicks come.
constexpr int kAfterStartMs = 500;
// Once the window behind a closed box has been repainted.
constexpr int kAfterMessageMs = 50;

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

void setButtons(QMessageBox& box, MsgButtons buttons)
{
    const QMessageBox::StandardButtons wanted
        = buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    // Setting them anew would build the buttons again, their icons read
    // from the style's image files each time.
    if (box.standardButtons() != wanted)
        box.setStandardButtons(wanted);
    if (buttons == MsgButtons::YesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        // Esc and the close box give the cautious answer.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
}

// The windows behind a box wait for its first paint: the box holds what the
// reader looks for (a query's count, a find's failure), and the windows it
// stands over had changes of their own to paint first (a new page behind a
// count, their inactive look), each sent to the display before the box.
// Their paints are held, what is to be painted kept, and done a turn after
// the box's; never later than kLongestHoldMs.
class BehindTheBox final : public QObject {
public:
    explicit BehindTheBox(QMessageBox& box)
        : m_box(&box)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != &box && window->isVisible()) {
                window->installEventFilter(this);
                m_held.push_back({ window, false });
            }
        }
        box.installEventFilter(this);
        QTimer::singleShot(kLongestHoldMs, this, &BehindTheBox::release);
    }
    ~BehindTheBox() override { release(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box) {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, this, &BehindTheBox::release);
            return false;
        }
        if (event->type() != QEvent::UpdateRequest)
            return false;
        for (Held& held : m_held) {
            if (held.window == watched)
                held.asked = true;
        }
        return true;
    }

private:
    static constexpr int kLongestHoldMs = 100;

    void release()
    {
        // Qt asks for a window's paint once until it is done; the request
        // held is made again.
        for (const Held& held : m_held) {
            if (!held.window)
                continue;
            held.window->removeEventFilter(this);
            if (held.asked)
                QCoreApplication::postEvent(
                    held.window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
        m_held.clear();
    }

    // Held as objects: they are only compared with what an event came to,
    // which may be a window being destroyed, no longer a widget.
    struct Held {
        QPointer<QObject> window;
        bool asked;
    };
    QPointer<QObject> m_box;
    std::vector<Held> m_held;
};

// The same whether the box was built just now or kept ready: every
// property the reader sees is set here.
void fill(QMessageBox& box, const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    box.setWindowTitle(title.isEmpty() ? kTitle : title);
    // Set anew, the same icon would be read from the style's files again.
    if (box.icon() != qtIcon(icon))
        box.setIcon(qtIcon(icon));
    // Messages quote what the reader typed; never let that turn into markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    setButtons(box, buttons);
}
}

QtPrompter::QtPrompter()
{
    m_idle.setSingleShot(true);
    QObject::connect(&m_idle, &QTimer::timeout, [this] { buildStep(); });
}

QtPrompter::~QtPrompter() = default;

void QtPrompter::keepBoxReady()
{
    m_keepReady = true;
    if (!m_ready && !m_building && !m_idle.isActive())
        m_idle.start(kAfterStartMs);
}

void QtPrompter::buildStep()
{
    if (m_ready)
        return;
    switch (m_step) {
    case 0:
        // Without a parent while it waits: the box takes the active window
        // as its parent when it is shown, as one built then would.
        m_building = std::make_unique<QMessageBox>();
        m_building->setWindowTitle(kTitle);
        m_building->setIcon(QMessageBox::Information);
        m_building->setTextFormat(Qt::PlainText);
        break;
    case 1:
        setButtons(*m_building, MsgButtons::Ok);
        break;
    default:
        m_building->ensurePolished();
        m_building->winId();
        // winId() marks the box native; kept so, it would make every child
        // of the window it is next shown over native too when it takes that
        // window as its parent. The native window stays.
        m_building->setAttribute(Qt::WA_NativeWindow, false);
        m_ready = std::move(m_building);
        m_step = 0;
        return;
    }
    ++m_step;
    m_idle.start(0);
}

void QtPrompter::readyBox()
{
    m_idle.stop();
    while (!m_ready)
        buildStep();
    m_idle.stop();
}

MsgAnswer QtPrompter::message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    QWidget* parent = QApplication::activeWindow();
    std::unique_ptr<QMessageBox> built = std::move(m_ready);
    if (built) {
        // Top level to top level: Qt keeps the native window and makes it
        // the new parent's dependant.
        if (built->parentWidget() != parent)
            built->setParent(parent, built->windowFlags());
        // Its native window is older than the windows made since, and the
        // display stacks a window where it was made, not where it is shown
        // (without a window manager nothing raises it): it goes on top, as a
        // box built now would stand.
        built->raise();
    } else {
        built = std::make_unique<QMessageBox>(parent);
    }
    fill(*built, text, icon, buttons, title);
    // The parent may close while the box is open (a window that closes itself
    // on deactivation) and take the box with it; the guard keeps us off a
    // deleted box.
    QPointer<QMessageBox> box = built.release();
    // Closed rather than answered (the program ending on a logout closes
    // every window, and a closed box reports its escape button): no answer.
    bool answered = false;
    const QMetaObject::Connection pressed
        = QObject::connect(box, &QMessageBox::buttonClicked, box, [&answered] { answered = true; });
    {
        BehindTheBox behind(*box);
        box->exec();
    }
    if (box)
        QObject::disconnect(pressed);
    if (m_keepReady && !m_ready && !m_building && !m_idle.isActive())
        m_idle.start(kAfterMessageMs);
    if (!box)
        return buttons == MsgButtons::YesNo ? MsgAnswer::None : MsgAnswer::Ok;
    const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    delete box.data();
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    if (clicked == QMessageBox::NoButton || !answered)
        return MsgAnswer::None;
    return clicked == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void QtPrompter::beep()
{
    QApplication::beep();
}
