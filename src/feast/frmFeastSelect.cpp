// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmFeastSelect.h"

#include "AppContext.h"
#include "CenterForm.h"
#include "FeastProgramme.h"
#include "FrameStyle.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "ShowInFront.h"
#include "Twips.h"
#include "frmFeast.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// A click or the space bar toggles one item; dragging over items with the
// button held toggles nothing more.
class ToggleList final : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Qt asks here what each input event should do to the selection. Anything but a mouse move
    // gets the list's usual answer, which under MultiSelection is to toggle the item.
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event) const override
    {
        // Qt may ask without an event, so the pointer is tested before its type is read.
        if (event && event->type() == QEvent::MouseMove)
            return QItemSelectionModel::NoUpdate;
        return QListWidget::selectionCommand(index, event);
    }
};
}

// Builds the controls only and leaves the list empty, so a window can be made before there is a
// search to show; SetupFeastSelect fills it later.
frmFeastSelect::frmFeastSelect(AppContext& context, frmFeast& wizard, QStringList& gFeastWritings)
    // A window of its own, with its own taskbar entry; the wizard closes it
    // when it closes itself.
    : QDialog(nullptr, Qt::Window)
    , m_ctx(context)
    , m_wizard(wizard)
    , m_writings(gFeastWritings)
{
    setObjectName(QStringLiteral("frmFeastSelect"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Select those Writtings for your Feast"));
    resize(Twips::toPixels(7800), Twips::toPixels(5010));

    // setStyle does not take ownership, so the window is made the style's parent and frees it.
    auto* style = new FrameStyle;
    style->setParent(this);
    famFeast = new QGroupBox(QStringLiteral("Click on those Writings you would like."), this);
    famFeast->setObjectName(QStringLiteral("famFeast"));
    famFeast->setStyle(style);
    famFeast->setGeometry(Twips::rect(0, 105, 7770, 4335));

    lstFeast = new ToggleList(famFeast);
    lstFeast->setObjectName(QStringLiteral("lstFeast"));
    lstFeast->setGeometry(Twips::rect(120, 240, 7560, 3960));
    lstFeast->setSortingEnabled(false);
    // A click or the space bar toggles one item and leaves the others.
    lstFeast->setSelectionMode(QAbstractItemView::MultiSelection);
    // Lets the view measure one item instead of up to kMaxItems of them.
    lstFeast->setUniformItemSizes(true);
    lstFeast->setAccessibleName(QStringLiteral("Writings found"));

    // The array position is the index cmdFeastSelectClick receives: 0 cancels, 1 confirms. Ok
    // stands on the left, its right edge at 5250 + 1170 = 6420, which leaves 90 twips before
    // Cancel at 6510.
    const char* const captions[2] = { "&Cancel", "&Ok" };
    const int lefts[2] = { 6510, 5250 };
    for (int i = 0; i < 2; ++i) {
        auto* control = new QPushButton(QString::fromLatin1(captions[i]), this);
        control->setObjectName(QStringLiteral("cmdFeastSelect(%1)").arg(i));
        control->setGeometry(Twips::rect(lefts[i], 4515, 1170, 435));
        connect(control, &QPushButton::clicked, this, [this, i] { cmdFeastSelectClick(i); });
        cmdFeastSelect[size_t(i)] = control;
    }
    cmdFeastSelect[1]->setDefault(true);
    setTabOrder(lstFeast, cmdFeastSelect[1]);
    setTabOrder(cmdFeastSelect[1], cmdFeastSelect[0]);
}

frmFeastSelect* frmFeastSelect::open(
    AppContext& context, frmFeast& wizard, QStringList& gFeastWritings, std::unique_ptr<frmFeastSelect> ready)
{
    // Ownership leaves the unique_ptr here, because a shown window deletes itself on closing and
    // must not be freed twice.
    frmFeastSelect* window = ready ? ready.release() : new frmFeastSelect(context, wizard, gFeastWritings);
    window->m_placement.centreForShowing(window);
    window->SetupFeastSelect();
    showInFront(window, &wizard, window->lstFeast);
    return window;
}

std::unique_ptr<frmFeastSelect> frmFeastSelect::ready(
    AppContext& context, frmFeast& wizard, QStringList& gFeastWritings)
{
    // Until open() takes it, the unique_ptr owns the window: one that is never shown is never
    // closed, so WA_DeleteOnClose would not free it.
    auto window = std::make_unique<frmFeastSelect>(context, wizard, gFeastWritings);
    window->m_placement.prepare(window.get());
    return window;
}

void frmFeastSelect::SetupFeastSelect()
{
    RecordCursor& cursor = *m_wizard.datFeast;
    lstFeast->clear();
    // Row n of lstFeast and entry n of ItemIDs must describe the same record, so both are emptied
    // and filled together, and the list stays unsorted.
    ItemIDs.clear();
    QStringList items;
    cursor.moveFirst();
    int counter = 0;
    while (!cursor.eof()) {
        items.append(feastSelectItem(cursor.page(), cursor.body()));
        ItemIDs.append(cursor.id());
        cursor.moveNext();
        // The count is tested after the item is added: with 700 sections found, rows 0 to 499 are
        // listed and the walk stops there.
        if (++counter == kMaxItems) {
            setWindowTitle(QStringLiteral("Only 500 headers can be shown"));
            break;
        }
    }
    lstFeast->addItems(items);
    // NoUpdate gives the keyboard a starting row without selecting it, so nothing is chosen until
    // the reader does so.
    if (lstFeast->count() > 0)
        lstFeast->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void frmFeastSelect::cmdFeastSelectClick(int index)
{
    if (index == 1)
        confirm();
    else
        reject();
}

// Looks each chosen row up again by its ID and collects the texts in a local list. The shared
// programme is emptied first and assigned only when every row was found, so a failed lookup leaves
// it empty, not half filled.
void frmFeastSelect::confirm()
{
    m_writings.clear();
    QList<int> chosen;
    for (int row = 0; row < lstFeast->count(); ++row) {
        if (lstFeast->item(row)->isSelected())
            chosen.append(row);
    }
    if (chosen.isEmpty()) {
        m_ctx.prompter->message(
            QStringLiteral("Please select at least one item please."), MsgIcon::Information);
        lstFeast->setFocus(Qt::OtherFocusReason);
        return;
    }
    RecordCursor& cursor = *m_wizard.datFeast;
    const QString community = m_wizard.txtCommunityName->toPlainText();
    const QString feast = m_wizard.cmbFeastname->currentText();
    QStringList writings;
    for (int row : chosen) {
        // This moves the wizard's own datFeast, the cursor the list was filled from.
        cursor.findFirst(QStringLiteral("ID = ") + QString::number(ItemIDs.at(row)));
        if (cursor.noMatch()) {
            // The wizard closes this window before each new search, so the
            // list always matches; should it not, no writing goes missing
            // unnoticed.
            m_ctx.prompter->message(
                QStringLiteral("The list no longer matches the search. Please search for the topic again."),
                MsgIcon::Exclamation);
            return;
        }
        writings.append(feastWritingText(community, feast, cursor.roman(), cursor.body(), cursor.page()));
    }
    m_writings = writings;
    m_wizard.CurrentStep = 5;
    m_wizard.SetStep();
    // Deletion on close is deferred to the event loop, so m_wizard can still be used below.
    close();
    // The reader goes on in the wizard's output step.
    m_wizard.raise();
    m_wizard.activateWindow();
}

void frmFeastSelect::reject()
{
    m_writings.clear();
    close();
    // The reader goes on with the topic in the wizard, perhaps another one.
    m_wizard.raise();
    m_wizard.activateWindow();
    m_wizard.txtConcept->setFocus(Qt::OtherFocusReason);
}

// Calls QWidget's handler on purpose: QDialog's would call reject() on a visible window, and the
// close() in confirm() would then empty the programme just built.
void frmFeastSelect::closeEvent(QCloseEvent* event)
{
    // The close box only closes; Cancel (reject) also empties the programme.
    QWidget::closeEvent(event);
}
