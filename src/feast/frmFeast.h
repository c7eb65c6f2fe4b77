// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The feast preparation wizard: five steps (community, feast, number of
// writings, topic, output) on one small window, each step a frame of its
// own of which only the current one is in view and within keyboard reach.
// It searches its own record cursor over the book, so the main window's
// page, cursor and query stay as they are.

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>

struct AppContext;
class frmFeastSelect;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordCursor;

class frmFeast : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSteps = 5;

    // gFeastWritings is the programme of the run, which the selection window
    // builds and the output buttons read; it outlives the wizard.
    frmFeast(AppContext& context, const RecordCursor& datMain, QStringList& gFeastWritings,
        QWidget* owner = nullptr);
    ~frmFeast() override;

    // Brings the open wizard to the front as it stands, or opens a new one on
    // step 1. Null when the book cannot be read (the reader has been told).
    static frmFeast* open(
        AppContext& context, const RecordCursor& datMain, QStringList& gFeastWritings, QWidget* owner);

    // Shows the step held in CurrentStep: its number on the label, its frame in view.
    void SetStep();
    int CurrentStep = 1;

    // The topic search on datFeast. True when sections were found and the
    // reader wants to go on with them.
    bool FindFeastWrittings();

    void cmdNextClick(int index);
    void cmdPreviousClick(int index);
    void cmdOutputClick(int index);
    void cmdcancelClick();

    // The open selection window, or null.
    frmFeastSelect* selectWindow() const;
    // The one built ahead for the next search, never shown yet; or null.
    frmFeastSelect* readySelectWindow() const { return m_readySelect.get(); }
    QStringList& feastWritings() { return m_writings; }

    RecordCursor* datFeast;
    QLabel* lblStep;
    QLabel* lblStepNumber;
    std::array<QGroupBox*, kSteps> famFeast {};
    std::array<QLabel*, kSteps> lblPrompt {};
    QPlainTextEdit* txtCommunityName;
    QComboBox* cmbFeastname;
    QComboBox* cmbNumber;
    QLineEdit* txtConcept;
    std::array<QPushButton*, 4> cmdNext {};
    std::array<QPushButton*, 4> cmdPrevious {};
    std::array<QPushButton*, 2> cmdOutput {};
    QPushButton* cmdcancel;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void makeRoomForPrompts();
    void setTabChain();
    // The window's load; false when the book cannot be read.
    bool load();
    void goToStep(int step);
    void topicConfirmed();
    void closeSelectWindow();
    void buildSelectAhead();
    void findTopicAhead();
    // The topic as it is searched for: the box's text without its outer blanks.
    QString topic() const;

    AppContext& m_ctx;
    const RecordCursor& m_datMain;
    QStringList& m_writings;
    QPointer<frmFeastSelect> m_select;
    // The next selection window, built while the reader fills in the steps.
    std::unique_ptr<frmFeastSelect> m_readySelect;
    QTimer m_idle;
    QTimer m_topicPause; // the reader's pause after a change of the topic
    bool m_outputBusy = false;
};
