// SPDX-License-Identifier: GPL-3.0-or-later
#include "Navigation.h"

#include "AppContext.h"
#include "Book.h"
#include "CriteriaError.h"
#include "PageSearch.h"
#include "Prompter.h"
#include "Twips.h"
#include "frmGoto.h"
#include "frmMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {
constexpr int kFontSizes[] = { 10, 14, 17, 24, 30 };

// Criteria literals are single-quoted, with a quote inside doubled.
QString quoted(const QString& text)
{
    QString literal = text;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + literal + QLatin1Char('\'');
}

// A number as text with its sign place: a blank for positive numbers.
QString signedNumberText(int number)
{
    return (number < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(qAbs(qint64(number)));
}
}

NavigationWidgets NavigationWidgets::of(const MainControls& window)
{
    return NavigationWidgets { window.hsbMain, window.cmdLocate, window.cmbGoto, window.mnuPara,
        window.mnuFont };
}

Navigation::Navigation(
    AppContext& context, Book& book, frmMain& window, NavigationWidgets widgets, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_book(book)
    , m_window(window)
    , m_w(widgets)
{
    QScrollBar* hsbMain = m_w.hsbMain;
    // Without tracking the value changes once at the end of a drag: Scroll
    // events while the thumb moves, one Change when it is let go.
    hsbMain->setTracking(false);
    connect(hsbMain, &QScrollBar::sliderMoved, this, &Navigation::hsbMainScroll);
    connect(hsbMain, &QScrollBar::valueChanged, this, &Navigation::hsbMainChange);
    // A thumb let go where it was picked up changes nothing, but the marker goes.
    connect(hsbMain, &QScrollBar::sliderReleased, m_w.cmdLocate, &QWidget::hide);

    // Activation by the reader only: code that selects an entry does not jump.
    connect(m_w.cmbGoto, &QComboBox::activated, this, &Navigation::cmbGotoClick);

    connect(&m_window, &frmMain::sectionsPerPageChosen, this, &Navigation::mnuParaClick);
    connect(&m_window, &frmMain::fontSizeChosen, this, &Navigation::mnuFontClick);
    connect(&m_window, &frmMain::gotoPageRequested, this, &Navigation::showGoto);
    connect(m_ctx.displayChanges.get(), &DisplayChanges::displayChanged, this,
        [this] { checkSectionsPerPage(m_ctx.display().ParagraphsPerPage); });
    // Another book starts as the first did: the list on its first label, the
    // bar at its start, without a jump; the Go to page dialog moves the new
    // book's cursor, so it may stay.
    connect(m_ctx.bookChanges.get(), &BookChanges::bookOpened, this, [this] {
        m_ctx.flags.gSuppressSectionClick = true;
        m_w.cmbGoto->setCurrentIndex(0);
        m_ctx.flags.gSuppressSectionClick = false;
        const QSignalBlocker still(m_w.hsbMain);
        m_w.hsbMain->setValue(m_w.hsbMain->minimum());
        m_w.cmdLocate->hide();
    });
}

RecordCursor& Navigation::cursor() const
{
    return m_book.cursor();
}

void Navigation::ForwardPageSearch(int page)
{
    try {
        PageSearch(m_ctx.flags, cursor()).run(page);
    } catch (const std::exception&) {
        // A find that fails is one step that fails; the page stays.
    }
}

void Navigation::hsbMainScroll(int value)
{
    QPushButton* marker = m_w.cmdLocate;
    const QScrollBar* hsbMain = m_w.hsbMain;
    const TwipsRect& frame = m_window.layoutTwips().famMove;
    if (!marker->isVisible())
        marker->show();
    const int maximum = hsbMain->maximum();
    const double width = Twips::fromPixels(marker->width());
    const double left = maximum != 0 ? width * (1.15 * value / maximum) + frame.left : frame.left;
    const double top = frame.top + Twips::fromPixels(hsbMain->y()) - Twips::fromPixels(marker->height()) + 20;
    marker->move(Twips::toPixels(left), Twips::toPixels(top));
    marker->setText(locateCaption(value));
    marker->raise();
}

void Navigation::hsbMainChange(int value)
{
    m_w.cmdLocate->hide();
    if (!cursor().sourceIsTable()) {
        // The box takes the mouse from the bar, which would never see the
        // button let go: its press ends here, or its repeat would step on
        // under the box and bring another at each step.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1),
            m_w.hsbMain->mapToGlobal(QPointF(-1, -1)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_w.hsbMain, &release);
        m_ctx.prompter->message(
            QStringLiteral(
                "Please press the UnQuery button to return all the paragraphs back before using this tool."),
            MsgIcon::Information);
        return;
    }
    ForwardPageSearch(value);
}

void Navigation::cmbGotoClick(int index)
{
    AppFlags& flags = m_ctx.flags;
    if (flags.gSuppressSectionClick)
        return;
    if (flags.gQueryActive) {
        m_ctx.prompter->message(
            QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be."),
            MsgIcon::Exclamation);
        return;
    }
    if (index < 0)
        return;
    const QString label = m_w.cmbGoto->itemText(index).trimmed();
    try {
        cursor().findFirst(QStringLiteral("ROMAN = ") + quoted(label));
    } catch (const CriteriaError& error) {
        m_ctx.prompter->message(error.message(), MsgIcon::Exclamation);
    }
}

void Navigation::checkSectionsPerPage(int index)
{
    for (int i = 1; i <= 10; ++i)
        m_w.mnuPara[size_t(i)]->setChecked(i == index);
}

void Navigation::mnuParaClick(int index)
{
    if (index < 1 || index > 10)
        return;
    m_ctx.display().ParagraphsPerPage = qint16(index);
    m_ctx.displayChanges->changed();
}

void Navigation::mnuFontClick(int index)
{
    const int points = fontSizeOfItem(index);
    if (points == 0)
        return;
    for (QAction* item : m_w.mnuFont)
        item->setChecked(false);
    m_ctx.display().FontSize = qint16(points);
    m_w.mnuFont[size_t(index)]->setChecked(true);
    m_ctx.displayChanges->changed();
}

int Navigation::fontSizeOfItem(int index)
{
    return index >= 0 && index < int(std::size(kFontSizes)) ? kFontSizes[index] : 0;
}

QString Navigation::locateCaption(int page)
{
    return QStringLiteral("Page ") + signedNumberText(page);
}

frmGoto* Navigation::showGoto()
{
    m_goto = frmGoto::open(m_ctx, cursor(), &m_window);
    return m_goto;
}

frmGoto* Navigation::gotoDialog() const
{
    return m_goto.data();
}
