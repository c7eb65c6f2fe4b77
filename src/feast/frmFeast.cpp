// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmFeast.h"

#include "AppContext.h"
#include "CaptionFit.h"
#include "CenterForm.h"
#include "Clock.h"
#include "Criteria.h"
#include "CriteriaError.h"
#include "FeastCalendar.h"
#include "FeastOutput.h"
#include "FeastProgramme.h"
#include "FontChoice.h"
#include "FrameStyle.h"
#include "OneAtATime.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "SettingsStore.h"
#include "TextCut.h"
#include "Twips.h"
#include "WaitCursor.h"
#include "frmFeastSelect.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>

namespace {
// The selection window is built ahead this long after the wizard opens
// (the reader has four steps to go through first), and again this long
// after one closes.
constexpr int kSelectAfterOpenMs = 300;
constexpr int kSelectAfterCloseMs = 50;

constexpr int kFrameLeft = 1000;
constexpr int kFrameTop = 105;
constexpr int kOutOfView = -20000;
constexpr int kInputTop = 945;
constexpr int kButtonTop = 1575;
constexpr int kOutputTop = 1050;
constexpr int kButtonWidth = 1065;
constexpr int kButtonHeight = 435;
constexpr int kLeftButton = 840;
constexpr int kRightButton = 1995;
constexpr int kComboHeight = 315;
constexpr int kMaxNumber = 19;

struct StepText {
    const char* caption;
    const char* prompt;
    int promptLeft;
    int promptBottom; // the prompt runs down to the step's input or buttons
};

const StepText kStepTexts[frmFeast::kSteps] = {
    { "Community Name",
        "Please enter the name of the Assembly administering this Feast. eg 'Local Spiritual Assembly of "
        "the Bah\u00e1'\u00eds of London'",
        105, kInputTop },
    { "Feast Name", "Please choose the name of the Feast.", 105, kInputTop },
    { "How Many Writings to Use",
        "How many Writings would you like to use? You will be able to change this later if you wish.", 210,
        kInputTop },
    { "Topic for this Feast", "Enter ONE word describing a theme for the Writings to be selected. eg 'unity'",
        105, kInputTop },
    { "Output",
        "How would you like to output the Writings you chose? SAVE TO DISK is strongly recommended as it "
        "gives you more control.",
        105, kOutputTop },
};

// The prompts are read at the dialog's own font, and never smaller than this.
constexpr qreal kSmallestPrompt = 8.0;
// What the layout keeps between a step's input and the buttons under it.
constexpr int kGapAboveButtons = 90;

// The height the prompt takes wrapped within its label's width.
int wrappedHeight(const QLabel* label)
{
    return QFontMetrics(label->font())
        .boundingRect(QRect(0, 0, label->width(), 1 << 16), Qt::TextWordWrap, label->text())
        .height();
}

// The widest item and the drop-down arrow within the combo's fixed width.
void fitItems(QComboBox* combo)
{
    QFont font = combo->font();
    for (qreal size = font.pointSizeF(); size > 6.5; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
        const int arrow = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo);
        if (widest + arrow + 16 <= combo->width())
            break;
    }
    combo->setFont(font);
}

QLabel* stepLabel(QWidget* parent, const char* name, int top)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(Twips::rect(105, top, 855, 435));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255));
    label->setPalette(palette);
    label->setFont(fontOrFallback(QStringLiteral("MS Sans Serif"), 13.5, QFont::SansSerif));
    return label;
}

QPushButton* button(QWidget* parent, const QString& caption, const QString& name, int left, int top)
{
    auto* control = new QPushButton(caption, parent);
    control->setObjectName(name);
    control->setGeometry(Twips::rect(left, top, kButtonWidth, kButtonHeight));
    return control;
}
}

frmFeast::frmFeast(
    AppContext& context, const RecordCursor& datMain, QStringList& gFeastWritings, QWidget* owner)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(context)
    , m_datMain(datMain)
    , m_writings(gFeastWritings)
{
    setObjectName(QStringLiteral("frmFeast"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("19-Day Feast Preparation Wizard"));
    setFixedSize(Twips::toPixels(4365), Twips::toPixels(2310));
    datFeast = new RecordCursor(this);
    datFeast->setObjectName(QStringLiteral("datFeast"));
    buildControls();
    setTabChain();
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &frmFeast::buildSelectAhead);
    // The writings are found while the reader pauses after typing the topic,
    // so Enter has only the list to show.
    m_topicPause.setSingleShot(true);
    m_topicPause.setInterval(RecordCursor::kPauseBeforeFindingAheadMs);
    connect(&m_topicPause, &QTimer::timeout, this, &frmFeast::findTopicAhead);
    connect(txtConcept, &QLineEdit::textChanged, &m_topicPause, qOverload<>(&QTimer::start));
}

QString frmFeast::topic() const
{
    return withoutOuterBlanks(txtConcept->text());
}

void frmFeast::findTopicAhead()
{
    const QString topic = this->topic();
    if (isVisible() && !topic.isEmpty() && datFeast->isOpen())
        datFeast->prepareRecordSource(feastTopicSource(topic));
}

frmFeast::~frmFeast()
{
    // The selection window lists datFeast's records; it cannot outlive them.
    delete m_select.data();
}

void frmFeast::buildControls()
{
    lblStep = stepLabel(this, "lblStep", 210);
    lblStep->setText(QStringLiteral("Step"));
    lblStepNumber = stepLabel(this, "lblStepNumber", 630);

    auto* style = new FrameStyle;
    style->setParent(this);
    for (int i = 0; i < kSteps; ++i) {
        const StepText& text = kStepTexts[i];
        QGroupBox* frame = new QGroupBox(QString::fromUtf8(text.caption), this);
        frame->setObjectName(QStringLiteral("famFeast(%1)").arg(i));
        frame->setStyle(style);
        frame->setGeometry(Twips::rect(kOutOfView, kFrameTop, 3270, 2115));
        frame->hide();
        famFeast[size_t(i)] = frame;

        QLabel* prompt = new QLabel(QString::fromUtf8(text.prompt), frame);
        prompt->setObjectName(QStringLiteral("lblPrompt(%1)").arg(i));
        prompt->setWordWrap(true);
        prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        prompt->setGeometry(
            Twips::rect(text.promptLeft, 315, 3270 - 105 - text.promptLeft, text.promptBottom - 315 - 30));
        if (prompt->font().pointSizeF() < kSmallestPrompt) {
            QFont font = prompt->font();
            font.setPointSizeF(kSmallestPrompt);
            prompt->setFont(font);
        }
        lblPrompt[size_t(i)] = prompt;
    }

    txtCommunityName = new QPlainTextEdit(famFeast[0]);
    txtCommunityName->setObjectName(QStringLiteral("txtCommunityName"));
    txtCommunityName->setGeometry(Twips::rect(105, kInputTop, 2955, 540));
    // Enter breaks the line within the name; Tab leaves the box.
    txtCommunityName->setTabChangesFocus(true);

    cmbFeastname = new QComboBox(famFeast[1]);
    cmbFeastname->setObjectName(QStringLiteral("cmbFeastname"));
    cmbFeastname->setGeometry(Twips::rect(630, kInputTop, 2430, kComboHeight));

    cmbNumber = new QComboBox(famFeast[2]);
    cmbNumber->setObjectName(QStringLiteral("cmbNumber"));
    cmbNumber->setGeometry(Twips::rect(840, kInputTop, 1380, kComboHeight));
    for (int n = 1; n <= kMaxNumber; ++n)
        cmbNumber->addItem(QString::number(n));

    txtConcept = new QLineEdit(famFeast[3]);
    txtConcept->setObjectName(QStringLiteral("txtConcept"));
    txtConcept->setGeometry(Twips::rect(210, kInputTop, 2850, 330));

    const std::array<QWidget*, 4> inputs { txtCommunityName, cmbFeastname, cmbNumber, txtConcept };
    const char* const names[4] = { "Community name", "Feast", "Number of writings", "Topic" };
    for (size_t i = 0; i < inputs.size(); ++i) {
        inputs[i]->setAccessibleName(QString::fromLatin1(names[i]));
        inputs[i]->setAccessibleDescription(lblPrompt[i]->text());
        lblPrompt[i]->setBuddy(inputs[i]);
    }

    for (int i = 0; i < 4; ++i) {
        cmdNext[size_t(i)] = button(famFeast[size_t(i)], QStringLiteral(">> &Next"),
            QStringLiteral("cmdNext(%1)").arg(i), kRightButton, kButtonTop);
        connect(cmdNext[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdNextClick(i); });
        cmdPrevious[size_t(i)] = button(famFeast[size_t(i) + 1], QStringLiteral("<< Previous"),
            QStringLiteral("cmdPrevious(%1)").arg(i), kLeftButton, kButtonTop);
        connect(cmdPrevious[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdPreviousClick(i); });
    }
    const char* const outputs[2] = { "&Print", "&Save to Disk" };
    for (int i = 0; i < 2; ++i) {
        cmdOutput[size_t(i)] = button(famFeast[4], QString::fromLatin1(outputs[i]),
            QStringLiteral("cmdOutput(%1)").arg(i), i == 0 ? kLeftButton : kRightButton, kOutputTop);
        connect(cmdOutput[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdOutputClick(i); });
    }
    lblPrompt[4]->setAccessibleDescription(lblPrompt[4]->text());
    cmdcancel = button(
        famFeast[4], QStringLiteral("&Cancel"), QStringLiteral("cmdcancel"), kRightButton, kButtonTop);
    connect(cmdcancel, &QPushButton::clicked, this, &frmFeast::cmdcancelClick);

    QList<QWidget*> buttons { cmdcancel, cmdOutput[0], cmdOutput[1] };
    for (size_t i = 0; i < 4; ++i)
        buttons << cmdNext[i] << cmdPrevious[i];
    fitCaptions(buttons);
    makeRoomForPrompts();
}

void frmFeast::makeRoomForPrompts()
{
    // Where a desktop font wraps a prompt onto more lines than its label
    // holds, the label grows and what stands under it moves down; the
    // window grows with it only as far as the longest prompt needs.
    const std::array<QList<QWidget*>, kSteps> inputs { QList<QWidget*> { txtCommunityName },
        QList<QWidget*> { cmbFeastname }, QList<QWidget*> { cmbNumber }, QList<QWidget*> { txtConcept },
        QList<QWidget*> { cmdOutput[0], cmdOutput[1] } };
    const int buttonTop = Twips::toPixels(kButtonTop);
    int buttonsDown = 0;
    for (size_t i = 0; i < kSteps; ++i) {
        QLabel* prompt = lblPrompt[i];
        const int down = std::max(0, wrappedHeight(prompt) - prompt->height());
        prompt->resize(prompt->width(), prompt->height() + down);
        int bottom = 0;
        for (QWidget* input : inputs[i]) {
            input->move(input->x(), input->y() + down);
            bottom = std::max(bottom, input->geometry().bottom() + 1);
        }
        buttonsDown = std::max(buttonsDown, bottom + Twips::toPixels(kGapAboveButtons) - buttonTop);
    }
    if (buttonsDown <= 0)
        return;
    QList<QWidget*> buttons { cmdcancel };
    for (size_t i = 0; i < cmdNext.size(); ++i)
        buttons << cmdNext[i] << cmdPrevious[i];
    for (QWidget* button : buttons)
        button->move(button->x(), button->y() + buttonsDown);
    for (QGroupBox* frame : famFeast)
        frame->resize(frame->width(), frame->height() + buttonsDown);
    setFixedSize(width(), height() + buttonsDown);
}

void frmFeast::setTabChain()
{
    // Within each step: the input, then the buttons from left to right. The
    // frames out of view are hidden, so Tab never reaches their controls.
    const QList<QWidget*> chain { txtCommunityName, cmdNext[0], cmbFeastname, cmdPrevious[0], cmdNext[1],
        cmbNumber, cmdPrevious[1], cmdNext[2], txtConcept, cmdPrevious[2], cmdNext[3], cmdOutput[0],
        cmdOutput[1], cmdPrevious[3], cmdcancel };
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

frmFeast* frmFeast::open(
    AppContext& context, const RecordCursor& datMain, QStringList& gFeastWritings, QWidget* owner)
{
    frmFeast* wizard = showOneAtATime<frmFeast>(owner, [&]() -> frmFeast* {
        auto* made = new frmFeast(context, datMain, gFeastWritings, owner);
        if (!made->load()) {
            delete made;
            return nullptr;
        }
        return made;
    });
    return wizard;
}

bool frmFeast::load()
{
    CenterForm(this);
    try {
        // The book is held in memory once; the wizard's cursor reads the same
        // table as the main window's.
        if (m_datMain.isOpen())
            datFeast->shareTable(m_datMain);
        else
            datFeast->setDatabaseName(m_datMain.databaseName());
        datFeast->setRecordSource(QStringLiteral("tblMain"));
        datFeast->refresh();
    } catch (const std::exception& error) {
        m_ctx.prompter->message(QStringLiteral("The feast wizard cannot read the book.\r\n\r\n")
                + QString::fromUtf8(error.what()),
            MsgIcon::Critical);
        return false;
    }
    CurrentStep = 1;
    txtCommunityName->setPlainText(m_ctx.settings.communityName);
    txtCommunityName->moveCursor(QTextCursor::End);
    for (const FeastCalendarRow& row : m_ctx.FeastCalendar)
        cmbFeastname->addItem(feastItemText(row));
    fitItems(cmbFeastname);
    cmbNumber->setCurrentIndex(4);
    if (!m_ctx.FeastCalendar.isEmpty()) {
        const QDate today = m_ctx.clock ? m_ctx.clock->today() : QDate::currentDate();
        cmbFeastname->setCurrentIndex(comingFeastIndex(m_ctx.FeastCalendar, today));
    }
    show();
    SetStep();
    // Scrolled once the box has its size, which the show's layout gives it
    // only after this: from its top, and only as far as the caret needs to
    // be in sight. A name longer than the box would otherwise open with its
    // caret out of view, and one that about fills it lose half its first line.
    QTimer::singleShot(0, txtCommunityName, [box = txtCommunityName] {
        box->verticalScrollBar()->setValue(0);
        if (!box->viewport()->rect().contains(box->cursorRect().center()))
            box->ensureCursorVisible();
    });
    m_idle.start(kSelectAfterOpenMs);
    return true;
}

void frmFeast::SetStep()
{
    CurrentStep = std::clamp(CurrentStep, 1, kSteps);
    lblStepNumber->setText(QString::number(CurrentStep) + QStringLiteral(" of 5"));
    // What the label shows is what a screen reader says of it.
    lblStepNumber->setAccessibleName(QStringLiteral("Step ") + lblStepNumber->text());
    QGroupBox* current = famFeast[size_t(CurrentStep - 1)];
    // The frame in view first, so the focus has a place to go before the
    // others hide.
    current->move(Twips::toPixels(kFrameLeft), Twips::toPixels(kFrameTop));
    current->show();
    QPushButton* forward = CurrentStep == kSteps ? cmdOutput[1] : cmdNext[size_t(CurrentStep - 1)];
    // Each step starts on its input; the output step on Save, the choice recommended there.
    const std::array<QWidget*, kSteps> first { txtCommunityName, cmbFeastname, cmbNumber, txtConcept,
        cmdOutput[1] };
    first[size_t(CurrentStep - 1)]->setFocus(Qt::OtherFocusReason);
    for (QGroupBox* frame : famFeast) {
        if (frame == current)
            continue;
        frame->hide();
        frame->move(Twips::toPixels(kOutOfView), Twips::toPixels(kFrameTop));
    }
    for (QPushButton* other : cmdNext)
        other->setDefault(other == forward);
    for (QPushButton* other : cmdOutput)
        other->setDefault(other == forward);
}

void frmFeast::goToStep(int step)
{
    CurrentStep = step;
    SetStep();
}

void frmFeast::cmdNextClick(int index)
{
    switch (index) {
    case 0: {
        const QString name = txtCommunityName->toPlainText();
        m_ctx.settings.communityName = name;
        if (m_ctx.store && !m_ctx.store->saveCommunityName(name)) {
            // Held for the run all the same, and written again at exit.
            m_ctx.prompter->message(
                QStringLiteral("The community name could not be saved.\r\n\r\n") + m_ctx.store->errorString(),
                MsgIcon::Exclamation);
        }
        goToStep(2);
        break;
    }
    case 1:
        goToStep(3);
        break;
    case 2:
        goToStep(4);
        txtConcept->setFocus(Qt::OtherFocusReason);
        break;
    case 3:
        topicConfirmed();
        break;
    }
}

void frmFeast::topicConfirmed()
{
    if (topic().isEmpty()) {
        m_ctx.prompter->message(
            QStringLiteral("Please enter a concept or theme for this Feast."), MsgIcon::Information);
        txtConcept->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!FindFeastWrittings())
        return;
    m_idle.stop();
    m_select = frmFeastSelect::open(m_ctx, *this, m_writings, std::move(m_readySelect));
    connect(m_select, &QObject::destroyed, this, [this] {
        if (isVisible() && !m_readySelect)
            m_idle.start(kSelectAfterCloseMs);
    });
}

void frmFeast::buildSelectAhead()
{
    if (!m_readySelect)
        m_readySelect = frmFeastSelect::ready(m_ctx, *this, m_writings);
}

bool frmFeast::FindFeastWrittings()
{
    const QString topic = this->topic();
    const QString source = feastTopicSource(topic);
    try {
        // Checked before the cursor takes it, so a topic that is no pattern
        // leaves the last result as it was.
        Criteria::parseRecordSource(source);
    } catch (const CriteriaError& error) {
        m_ctx.prompter->message(QStringLiteral("The topic \"") + topic
                + QStringLiteral("\" cannot be searched for.\r\n\r\n") + error.message()
                + QStringLiteral(
                    "\r\n\r\nThe characters * ? # and [ stand for other text in a topic; to find one "
                    "of them as it is, put it in brackets, such as [[] for [."),
            MsgIcon::Exclamation);
        txtConcept->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A list from an earlier search would no longer match datFeast.
    closeSelectWindow();
    const QString previous = datFeast->recordSource();
    try {
        WaitCursor wait;
        datFeast->setRecordSource(source);
        datFeast->refresh();
    } catch (const std::exception& error) {
        // The cursor keeps its last set; its source says so again.
        datFeast->setRecordSource(previous);
        m_ctx.prompter->message(
            QStringLiteral("The book could not be searched.\r\n\r\n") + QString::fromUtf8(error.what()),
            MsgIcon::Exclamation);
        txtConcept->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (datFeast->eof() && datFeast->bof()) {
        m_ctx.prompter->message(
            QStringLiteral("Sorry, there were no sections containing your text."), MsgIcon::Information);
        datFeast->setRecordSource(QStringLiteral("tblMain"));
        datFeast->refresh();
        txtConcept->setFocus(Qt::OtherFocusReason);
        return false;
    }
    datFeast->moveLast();
    const int found = datFeast->recordCount();
    const int requested = cmbNumber->currentIndex() + 1;
    if (found < requested) {
        const QString question = QStringLiteral("Only ") + QString::number(found)
            + QStringLiteral(" Writtings were found, while you requested ") + QLatin1Char(' ')
            + QString::number(requested) + QStringLiteral("\r\n\r\nContinue on?");
        if (m_ctx.prompter->message(question, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
    }
    return true;
}

void frmFeast::cmdPreviousClick(int index)
{
    if (index >= 0 && index < kSteps - 1)
        goToStep(index + 1);
}

void frmFeast::cmdOutputClick(int index)
{
    // Printing lets events run; a second click meanwhile waits its turn.
    if (m_outputBusy)
        return;
    m_outputBusy = true;
    if (index == 0) {
        printFeastWritings(m_ctx, m_writings);
        m_outputBusy = false;
        return;
    }
    const FeastSave saved = savetofile(m_ctx, m_writings);
    m_outputBusy = false;
    // A programme that could not be written stays, so the reader can try
    // another place; otherwise the wizard has done its work.
    if (saved != FeastSave::Failed)
        close();
}

void frmFeast::cmdcancelClick()
{
    close();
}

void frmFeast::closeSelectWindow()
{
    if (m_select)
        m_select->close();
    delete m_select.data();
}

void frmFeast::closeEvent(QCloseEvent* event)
{
    closeSelectWindow();
    m_idle.stop();
    m_readySelect.reset();
    QDialog::closeEvent(event);
}

void frmFeast::keyPressEvent(QKeyEvent* event)
{
    // The steps' choices would be lost to a stray Esc: only Cancel on the
    // last step and the close box end the wizard.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

frmFeastSelect* frmFeast::selectWindow() const
{
    return m_select.data();
}
