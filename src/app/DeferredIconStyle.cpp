// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeferredIconStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>

// An icon engine holds only a function until something needs the picture; drawing, measuring,
// listing sizes and naming all go through icon(), which runs the function once and answers from
// the QIcon it keeps. The style hands out such icons for the two toolbar extension buttons and
// passes other requests to its base, a style created from the name applicationStyleName() finds.
DeferredIconEngine::DeferredIconEngine(std::function<QIcon()> make)
    : m_make(std::move(make))
{
}

const QIcon& DeferredIconEngine::icon()
{
    // The flag, not the icon, records the attempt, so a null result is kept too and the function
    // is not run again.
    if (!m_made) {
        m_made = true;
        if (m_make)
            m_icon = m_make();
        // Frees whatever the function captured; from here on only m_icon answers.
        m_make = nullptr;
    }
    return m_icon;
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, mode, state);
}

QPixmap DeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    return icon().pixmap(size, scale, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

QString DeferredIconEngine::iconName()
{
    return icon().name();
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}

QIconEngine* DeferredIconEngine::clone() const
{
    // A copy made before the icon is shares the way to make it, not the icon.
    auto* copy = new DeferredIconEngine(m_make);
    // Once the icon is made m_make is empty, so the copy has to carry the icon and the flag.
    copy->m_icon = m_icon;
    copy->m_made = m_made;
    return copy;
}

DeferredIconStyle::DeferredIconStyle()
    : QProxyStyle(QStyleFactory::create(applicationStyleName()))
{
}

QIcon DeferredIconStyle::standardIcon(
    StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // An option belongs to the caller and may not outlive the call, so a request with one is
    // answered at once.
    if ((icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton) || option)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The widget may be gone by the time the picture is read; the style is
    // the application's for as long as there is one.
    const QPointer<QWidget> asking(const_cast<QWidget*>(widget));
    const QPointer<QStyle> base(baseStyle());
    // Asks the base style, not this one, which would only return another deferred icon.
    return QIcon(new DeferredIconEngine(
        [base, asking, icon] { return base ? base->standardIcon(icon, nullptr, asking.data()) : QIcon(); }));
}

void installDeferredIconStyle()
{
    // The new style is constructed before setStyle() runs, so its constructor still reads the name
    // of the style being replaced.
    QApplication::setStyle(new DeferredIconStyle);
}

QString applicationStyleName()
{
    const QStyle* style = QApplication::style();
    // A proxy has no name of its own.
    while (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
        // A proxy without a base, or its own base, ends the walk.
        if (!proxy->baseStyle() || proxy->baseStyle() == style)
            break;
        style = proxy->baseStyle();
    }
    return style ? style->name() : QString();
}
