// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmAbout.h"

#include "ActivationWatch.h"
#include "BookEmblem.h"
#include "CenterForm.h"
#include "FontChoice.h"
#include "OneAtATime.h"
#include "Prompter.h"
#include "Twips.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// A fixed-size dialog with a title, a painted emblem and a Close button is built by the
// constructor, which leaves the title label empty. open() looks for a visible box among the
// owner's children; failing that it makes one, centres it, fills in the title and shows it. The
// button, Esc and the activation watch all end in closing the box.
class AboutPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBookEmblem(painter, QRectF(rect()).adjusted(4, 4, -4, -4), QColor(0, 0, 255));
    }
};
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The box is freed once it has closed, so the pointer that open() returns must not be kept
    // beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(Twips::toPixels(4830), Twips::toPixels(3855));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(Twips::rect(420, 0, 4080, 840));
    lblTitle->setAlignment(Qt::AlignCenter);
    QPalette palette = lblTitle->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblTitle->setPalette(palette);
    lblTitle->setFont(fontOrFallback(QStringLiteral("Times New Roman"), 15.75, QFont::Serif));

    auto* picture = new AboutPicture(this);
    picture->setObjectName(QStringLiteral("picAbout"));
    picture->setGeometry(Twips::rect(1515, 1230, 1800, 900));

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Twips::rect(3675, 3360, 1095, 375));
    cmdClose->setDefault(true);
    // Esc rejects a dialog, which closes it just as the button does.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    new ActivationWatch(this, ActivationWatch::Rule::Notify, [this] { close(); });
}

frmAbout* frmAbout::open(QWidget* owner)
{
    // The owner is also the new box's parent, which is how the next call finds it. With a null
    // owner nothing is searched and each call builds another box.
    frmAbout* box = showOneAtATime<frmAbout>(owner, [&]() -> frmAbout* {
        auto* made = new frmAbout(owner);
        CenterForm(made);
        made->lblTitle->setText(kTitle + QStringLiteral(": ") + QStringLiteral("Study Tool"));
        made->show();
        return made;
    });
    return box;
}
