// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmSplash.h"

#include "BookEmblem.h"
#include "CenterForm.h"
#include "FontChoice.h"
#include "Prompter.h"
#include "Twips.h"

#include <QLabel>
#include <QPainter>

namespace {
// White, a fine rose border, and the book above the title.
class SplashPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::white);
        QColor border = kRose;
        border.setAlphaF(0.55);
        painter.setPen(QPen(border, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 4, 4);
        // The band above the title label.
        const QRectF band(0, Twips::toPixels(165), width(), Twips::toPixels(330));
        paintBookEmblem(painter, band);
    }
};
}

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Start-up closes the splash just before a refusal is told; as the last
    // window to close, it would have Qt quit and end the message's loop
    // before the reader has seen it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(Twips::toPixels(4635), Twips::toPixels(1815));

    picSplash = new SplashPicture(this);
    picSplash->setObjectName(QStringLiteral("picSplash"));
    picSplash->setGeometry(Twips::rect(105, 105, 4425, 1590));

    lblTitle = new QLabel(picSplash);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(Twips::rect(105, 525, 4215, 960));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = lblTitle->palette();
    palette.setColor(QPalette::WindowText, kRose);
    lblTitle->setPalette(palette);
    lblTitle->setFont(fontOrFallback(QStringLiteral("MS Sans Serif"), 18, QFont::SansSerif));

    CenterForm(this);
    raise();
    lblTitle->setText(kTitle);
    setAccessibleName(kTitle);
}
