// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmBookMark.h"

#include "AppContext.h"
#include "BookmarkSlots.h"
#include "CenterForm.h"
#include "FitDialogFont.h"
#include "FontChoice.h"
#include "FrameStyle.h"
#include "OneAtATime.h"
#include "Prompter.h"
#include "Twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Shows the bookmark slots as rows of controls and turns the rows back into slots on Ok. The
// constructor makes every control, then SetupScreen copies the settings into m_shown and the rows
// and hides the rows without a bookmark. Typing and Clear change the controls alone, so Cancel has
// nothing to undo. On Ok, writeBack rebuilds the slots and uses m_shown to tell bookmarks added
// since the rows were filled; the menu callback must run after it, since the menu is built from
// the settings.
QString indexed(const char* name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// The coordinates are in twips and relative to the widget's parent. The widget is returned so that
// it can be created, placed and stored in one expression.
template <typename W> W* place(W* widget, const QString& name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(Twips::rect(left, top, width, height));
    return widget;
}

// Twips from one row to the next: the last of the nine text boxes starts at 525 + 8 * 420 = 3885
// and ends at 4215, inside the frame's height of 4425.
constexpr int kRowStep = 420;
}

frmBookMark::frmBookMark(AppContext& context, std::function<void()> createMenu, QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
    , m_createMenu(std::move(createMenu))
{
    setObjectName(QStringLiteral("frmBookMark"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Bookmarks"));
    setFixedSize(Twips::toPixels(7740), Twips::toPixels(5130));

    famBookMark = place(new QGroupBox(QStringLiteral("Edit/Remove your bookmark"), this),
        QStringLiteral("famBookMark"), 105, 105, 7575, 4425);
    // The dialog owns the style, since setStyle does not take it over.
    auto* style = new FrameStyle;
    style->setParent(this);
    famBookMark->setStyle(style);
    famBookMark->setAutoFillBackground(true);
    QPalette grey = famBookMark->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    famBookMark->setPalette(grey);

    place(new QLabel(QStringLiteral("Section"), famBookMark), QStringLiteral("lblTitleSection"), 105, 315,
        750, 225);
    place(
        new QLabel(QStringLiteral("Page"), famBookMark), QStringLiteral("lblTitlePage"), 945, 315, 675, 225);
    place(new QLabel(QStringLiteral("Description:"), famBookMark), QStringLiteral("lblTitleDescription"),
        1680, 315, 1500, 225);

    QFont sectionFont = fontOrFallback(QStringLiteral("MS Sans Serif"), 8.25, QFont::SansSerif);
    sectionFont.setBold(true);
    // Holds the Clear button of the row before, to chain the tab order; it is null for the first
    // row, which has nothing to follow.
    QWidget* previous = nullptr;
    for (int i = 0; i < kRows; ++i) {
        const int offset = kRowStep * i;
        lblSection[size_t(i)]
            = place(new QLabel(famBookMark), indexed("lblSection", i), 105, 570 + offset, 750, 225);
        lblSection[size_t(i)]->setFont(sectionFont);
        QPalette red = lblSection[size_t(i)]->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        lblSection[size_t(i)]->setPalette(red);
        Label1[size_t(i)] = place(new QLabel(famBookMark), indexed("Label1", i), 945, 570 + offset, 675, 225);
        txtBookmark[size_t(i)]
            = place(new QLineEdit(famBookMark), indexed("txtBookmark", i), 1680, 525 + offset, 4900, 330);
        cmdClear[size_t(i)] = place(new QPushButton(QStringLiteral("Clear"), famBookMark),
            indexed("cmdClear", i), 6720, 525 + offset, 750, 330);
        connect(cmdClear[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdClearClick(i); });
        // Row by row, description then its Clear button.
        if (previous)
            setTabOrder(previous, txtBookmark[size_t(i)]);
        setTabOrder(txtBookmark[size_t(i)], cmdClear[size_t(i)]);
        previous = cmdClear[size_t(i)];
    }
    // These labels are never shown: they carry each row's record ID as text from SetupScreen to
    // writeBack. The array is longer than the rows, which use its first kRows entries.
    for (int i = 0; i < int(txtID.size()); ++i) {
        txtID[size_t(i)] = place(new QLabel(this), indexed("txtID", i), 0, 0, 0, 0);
        txtID[size_t(i)]->hide();
    }

    // The indexes run the other way from the add dialog: here 0 is Cancel and 1 is Ok, although Ok
    // stands to the left.
    static const struct {
        const char* caption;
        int left;
    } buttons[2] = { { "&Cancel", 6615 }, { "&Ok", 5460 } };
    for (int i = 0; i < 2; ++i) {
        auto* button = place(new QPushButton(QString::fromLatin1(buttons[i].caption), this),
            indexed("cmdBookmark", i), buttons[i].left, 4620, 1065, 435);
        connect(button, &QPushButton::clicked, this, [this, i] { cmdBookmarkClick(i); });
        cmdBookmark[size_t(i)] = button;
    }
    cmdBookmark[1]->setDefault(true);
    // After the loop this is the last row's Clear button, so the tab order goes on from the rows
    // to Ok and then Cancel.
    setTabOrder(previous, cmdBookmark[1]);
    setTabOrder(cmdBookmark[1], cmdBookmark[0]);
    fitDialogFont(this);
}

frmBookMark* frmBookMark::open(AppContext& context, std::function<void()> createMenu, QWidget* owner)
{
    frmBookMark* dialog = showOneAtATime<frmBookMark>(owner, [&]() -> frmBookMark* {
        auto* made = new frmBookMark(context, std::move(createMenu), owner);
        CenterForm(made);
        // Filled before it is shown, so the rows without a bookmark do not flash up. The message
        // about an empty list therefore comes before the dialog is visible.
        made->SetupScreen();
        made->show();
        for (QLineEdit* box : made->txtBookmark) {
            if (!box->isHidden()) {
                box->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        // With no row in sight there is no text box to take the focus, so Ok gets it.
        if (!made->focusWidget())
            made->cmdBookmark[1]->setFocus(Qt::OtherFocusReason);
        return made;
    });
    return dialog;
}

// The hidden ID label is left out on purpose: it must stay hidden even when its row is shown.
void frmBookMark::setRowVisible(int row, bool visible)
{
    for (QWidget* part : std::initializer_list<QWidget*> {
             txtBookmark[size_t(row)], lblSection[size_t(row)], Label1[size_t(row)], cmdClear[size_t(row)] })
        part->setVisible(visible);
}

void frmBookMark::SetupScreen()
{
    // A copy, not a reference: the settings may change while this modeless dialog is open, and
    // writeBack needs the state the rows came from.
    m_shown = m_ctx.settings.bookmarks;
    bool anyRow = false;
    for (int i = 0; i < kRows; ++i) {
        const BookmarkSlot& slot = m_shown[size_t(i)];
        // A bookmark the menu lists has its row even when its ID is no
        // number (a settings file edited by hand), so that it can be
        // removed on purpose rather than dropped by Ok unseen.
        if (BookmarkSlots::leadingNumber(slot.ID) > 0 || !slot.Text.isEmpty()) {
            txtBookmark[size_t(i)]->setText(slot.Text);
            lblSection[size_t(i)]->setText(slot.Section);
            Label1[size_t(i)]->setText(slot.Page);
            txtID[size_t(i)]->setText(slot.ID);
            // The rows' controls look alike to a screen reader, so their names carry the section
            // and page. The two-argument arg() fills both places in one pass, so a percent sign in
            // the section text is not taken for a place marker.
            const QString where
                = QStringLiteral("section %1, page %2").arg(slot.Section.trimmed(), slot.Page);
            txtBookmark[size_t(i)]->setAccessibleName(
                QStringLiteral("Description of the bookmark on ") + where);
            cmdClear[size_t(i)]->setAccessibleName(QStringLiteral("Clear the bookmark on ") + where);
            setRowVisible(i, true);
            anyRow = true;
        } else {
            // A row is hidden only when its slot has no text, so its box stays empty and writeBack
            // passes over it.
            setRowVisible(i, false);
        }
    }
    if (!anyRow)
        m_ctx.prompter->message(
            QStringLiteral(" There are no Bookmarks to edit/remove. Please add at least one."),
            MsgIcon::Information);
}

// Marks a row for removal by emptying it; the bookmark itself goes only when Ok runs writeBack.
// The other rows keep their places until then.
void frmBookMark::cmdClearClick(int row)
{
    if (row < 0 || row >= kRows)
        return;
    // The focus would otherwise be left on a hidden button.
    if (cmdClear[size_t(row)]->hasFocus() || txtBookmark[size_t(row)]->hasFocus())
        focusNextChild();
    txtBookmark[size_t(row)]->clear();
    txtBookmark[size_t(row)]->hide();
    cmdClear[size_t(row)]->hide();
    lblSection[size_t(row)]->clear();
    Label1[size_t(row)]->clear();
    txtID[size_t(row)]->clear();
}

// Index 1 is Ok; any other index cancels.
void frmBookMark::cmdBookmarkClick(int index)
{
    if (index == 1) {
        writeBack();
        if (m_createMenu)
            m_createMenu();
        accept();
    } else {
        reject();
    }
}

void frmBookMark::writeBack()
{
    Bookmarks& bookmarks = m_ctx.settings.bookmarks;
    // Copied before the loop empties the slots, or bookmarks added meanwhile would be gone by the
    // time they are looked for.
    const Bookmarks now = bookmarks;
    // The next slot to fill. It never runs ahead of i, so a write lands on a slot whose row has
    // already been read: rows 0, 2 and 5 end up in slots 0, 1 and 2.
    int w = 0;
    for (int i = 0; i < kRows; ++i) {
        bookmarks[size_t(i)] = BookmarkSlots::emptied();
        // A row counts while it has any description at all, blanks too.
        const QString description = txtBookmark[size_t(i)]->text();
        // This is how a bookmark is removed, whether Clear emptied the box or the reader deleted
        // the text.
        if (description.isEmpty())
            continue;
        // An ID that is no number stays as it was, for the reader to see and
        // remove rather than to find turned into another.
        const QString id = txtID[size_t(i)]->text();
        // A positive number is written back in plain digits; otherwise the text of the ID is kept.
        const qint64 number = BookmarkSlots::leadingNumber(id);
        bookmarks[size_t(w)] = BookmarkSlot { description, lblSection[size_t(i)]->text(),
            Label1[size_t(i)]->text(), number > 0 ? QString::number(number) : id };
        ++w;
    }
    // Bookmarks added while this dialog was open have no row here; they are
    // kept after the rows rather than lost.
    for (int n = 0; n < BookmarkSlots::kUsable && w < BookmarkSlots::kUsable; ++n) {
        // Empty then and filled now means added since. With slots 0 to 3 shown, one row cleared
        // and slot 4 added meanwhile, w is 3 here and the new bookmark moves to slot 3.
        if (m_shown[size_t(n)].Text.isEmpty() && !now[size_t(n)].Text.isEmpty())
            bookmarks[size_t(w++)] = now[size_t(n)];
    }
}

void frmBookMark::keyPressEvent(QKeyEvent* event)
{
    // Only Cancel and the close box leave this dialog without Ok.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Taken here, because QDialog's own handler would reject the dialog on Esc.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmBookMark::done(int result)
{
    // Ok, Cancel and the close box all pass through here, the last because QDialog's close event
    // calls reject(). The owner is read before the base call, which sets off this dialog's
    // deletion.
    QWidget* owner = parentWidget();
    QDialog::done(result);
    // Without this the activation would go wherever the desktop puts it.
    if (owner)
        owner->activateWindow();
}
