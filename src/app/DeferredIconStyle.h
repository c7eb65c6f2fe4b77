// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's style with one change: the menu bar's overflow button
// reads its picture when the button is first drawn, not when the menu bar is
// made. That button is hidden unless the window is too narrow for the menus,
// and reading the picture at start-up had Qt load every image format plugin
// installed (asking each whether it reads the file) on the way to the first
// page.

#include <QIconEngine>
#include <QProxyStyle>
#include <functional>

// An icon made by the given function the first time it is drawn, measured or
// asked for a pixmap. Meant for icons the style always has: it tells Qt it is
// not null without making the icon.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override { return false; }
    QString key() const override;
    QIconEngine* clone() const override;

    bool made() const { return m_made; }

private:
    const QIcon& icon();

    std::function<QIcon()> m_make;
    QIcon m_icon;
    bool m_made = false;
};

class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over a fresh copy of the application's style, which this style owns.
    DeferredIconStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
};

// Makes it the application's style; before the first widget is made.
void installDeferredIconStyle();

// The name of the application's style, under any proxy over it: the name a
// fresh copy of it is made by.
QString applicationStyleName();
