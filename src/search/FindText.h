// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding text from the main window's "Text to look for" frame: the four find
// buttons, Whole Word and Any Part, and Enter in the find box. A find moves
// the main cursor to a section whose body holds the text (the page is then
// composed from it) and selects the occurrence on the page; Next first looks
// further along the page already shown.

#include <QObject>
#include <QString>
#include <array>

struct AppContext;
struct MainControls;
class Book;
class PageView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class RecordCursor;

// What finding works on in the main window.
struct FindWidgets {
    QPlainTextEdit* txtMain = nullptr;
    QLineEdit* txtFind = nullptr;
    std::array<QRadioButton*, 2> optFind {};
    std::array<QPushButton*, 4> cmdFind {};
    static FindWidgets of(const MainControls& window);
};

class FindText : public QObject {
    Q_OBJECT
public:
    enum Kind { Next = 0, Previous = 1, First = 2, Last = 3 }; // cmdFind's indexes

    FindText(AppContext& context, Book& book, FindWidgets widgets, PageView& page, QObject* parent = nullptr);

    // The click of cmdFind(index).
    void cmdFindClick(int index);

    // Selects the next occurrence of locate on the page after the current
    // one; false, with the page box left as it was, when there is none.
    bool SearchCurrentTxtBox(const QString& locate);

    // The criteria of a find: body LIKE '*text*', the text one quoted literal.
    static QString criterion(const QString& findText);
    // The same with every "[" taken literally, for a text the pattern
    // language would reject (an unclosed bracket, a range that runs backwards).
    static QString literalCriterion(const QString& findText);

    static const QString kEmptyMessage;
    static const QString kNotFoundMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordCursor& cursor() const;
    bool find(int kind, const QString& text);
    void select(int start, int length);

    AppContext& m_ctx;
    Book& m_book;
    FindWidgets m_w;
    PageView& m_page;
    // Kept apart from m_w: the filter still sees the find box's last
    // events while the main window is half destroyed.
    QObject* m_txtFind;
};
