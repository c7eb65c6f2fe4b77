// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmAddBookMark.h"

#include "AppContext.h"
#include "BookmarkSlots.h"
#include "CenterForm.h"
#include "FitDialogFont.h"
#include "FrameStyle.h"
#include "OneAtATime.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "Twips.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

// Ties a small modeless dialog to the record cursor it is given: a reposition signal refreshes the
// caption, and Ok reads the same cursor when it keeps the bookmark. Callers come in through
// open(); a click on either button goes to cmdAddBookMarkClick, and Ok runs add(), which writes a
// slot straight into the settings, calls the createMenu callback and only then accepts. The
// context and the cursor are held by reference, so both must outlive the dialog.
frmAddBookMark::frmAddBookMark(
    AppContext& context, RecordCursor& cursor, std::function<void()> createMenu, QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
    , m_cursor(cursor)
    , m_createMenu(std::move(createMenu))
{
    setObjectName(QStringLiteral("frmAddBookMark"));
    // The dialog deletes itself once it closes, so a pointer got from open() must not be kept
    // beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Add Bookmark"));
    setFixedSize(Twips::toPixels(5970), Twips::toPixels(1545));

    famAddBookMark = new QGroupBox(QStringLiteral("Describe your bookmark"), this);
    famAddBookMark->setObjectName(QStringLiteral("famAddBookMark"));
    famAddBookMark->setGeometry(Twips::rect(105, 105, 5790, 855));
    // QWidget::setStyle takes no ownership; the parent set here is what frees the style.
    auto* style = new FrameStyle;
    style->setParent(this);
    famAddBookMark->setStyle(style);

    txtAddBookMark = new QLineEdit(famAddBookMark);
    txtAddBookMark->setObjectName(QStringLiteral("txtAddBookMark"));
    txtAddBookMark->setGeometry(Twips::rect(210, 315, 5370, 330));
    txtAddBookMark->setAccessibleName(QStringLiteral("Describe your bookmark"));

    static const struct {
        const char* caption;
        int left;
    } buttons[2] = { { "&Ok", 3255 }, { "&Cancel", 4620 } };
    // The position in the table is also the command index passed to cmdAddBookMarkClick: 0 is Ok,
    // 1 is Cancel.
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        button->setObjectName(QStringLiteral("cmdAddBookMark(%1)").arg(i));
        button->setGeometry(Twips::rect(buttons[i].left, 1050, 1275, 435));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdAddBookMarkClick(i); });
        cmdAddBookMark[size_t(i)] = button;
    }
    // Enter is Ok; Esc rejects the dialog, which is Cancel.
    cmdAddBookMark[0]->setDefault(true);

    // Set once by hand, because the signal connected next reports only later moves.
    setWindowTitle(captionFor(m_cursor));
    connect(&m_cursor, &RecordCursor::reposition, this, &frmAddBookMark::followCursor);
    fitDialogFont(this);
}

frmAddBookMark* frmAddBookMark::open(
    AppContext& context, RecordCursor& cursor, std::function<void()> createMenu, QWidget* owner)
{
    // The callback is moved inside the factory, so a dialog that is already open keeps the one it
    // was built with.
    frmAddBookMark* dialog = showOneAtATime<frmAddBookMark>(owner, [&]() -> frmAddBookMark* {
        auto* made = new frmAddBookMark(context, cursor, std::move(createMenu), owner);
        CenterForm(made);
        made->show();
        return made;
    });
    // Done outside the factory, so that a dialog brought back to the front gets the focus in its
    // text box too.
    dialog->txtAddBookMark->setFocus(Qt::OtherFocusReason);
    return dialog;
}

QString frmAddBookMark::captionFor(const RecordCursor& cursor)
{
    // A label of " IV " on page 12 gives "Add BookMark to Section: IV, page 12".
    return QStringLiteral("Add BookMark to Section: ") + cursor.roman().trimmed() + QStringLiteral(", page ")
        + QString::number(cursor.page());
}

void frmAddBookMark::followCursor()
{
    // The walk of a page composition ends where it began.
    if (m_ctx.flags.gComposing || !m_cursor.hasCurrent())
        return;
    setWindowTitle(captionFor(m_cursor));
}

void frmAddBookMark::cmdAddBookMarkClick(int index)
{
    if (index == 0)
        add();
    else
        reject();
}

// All checks come before the write, so a refusal leaves the settings untouched and the dialog open
// with its text.
void frmAddBookMark::add()
{
    const QString description = txtAddBookMark->text();
    // A description of blanks alone would be kept as none: a bookmark that
    // no menu shows and the next one overwrites.
    if (description.trimmed().isEmpty()) {
        m_ctx.prompter->message(
            QStringLiteral("Please enter a description for this section's bookmark."), MsgIcon::Information);
        txtAddBookMark->setFocus(Qt::OtherFocusReason);
        return;
    }
    Bookmarks& bookmarks = m_ctx.settings.bookmarks;
    // An empty optional means that no slot is free; slot 0 is a valid result and passes the test
    // below.
    const std::optional<int> slot = BookmarkSlots::lowestFree(bookmarks);
    if (!slot) {
        m_ctx.prompter->message(QStringLiteral("There are no more free spaces for your bookmarks. "
                                               "Use the BOOKMARK menu to delete one."),
            MsgIcon::Information);
        return;
    }
    if (!m_cursor.hasCurrent()) {
        m_ctx.prompter->message(
            QStringLiteral("There is no section to keep a bookmark for."), MsgIcon::Information);
        return;
    }
    // The description goes in as typed; the trimmed copy served only for the test above.
    bookmarks[size_t(*slot)] = BookmarkSlots::forCurrentSection(m_cursor, description);
    if (m_createMenu)
        m_createMenu();
    accept();
}

void frmAddBookMark::done(int result)
{
    // Read first, because QDialog::done also sets off the deletion of this dialog.
    QWidget* owner = parentWidget();
    QDialog::done(result);
    // Without this the activation would go wherever the desktop puts it.
    if (owner)
        owner->activateWindow();
}
