// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reading view: composes the page from the book's current record into
// the page box, sets the window caption, highlights the find text, and
// answers the cursor's reposition event.

#include <QObject>
#include <QString>
#include <functional>

struct AppContext;
class Book;
class RecordCursor;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

struct PageWidgets {
    QWidget* window = nullptr; // its caption names the page
    QPlainTextEdit* txtMain = nullptr;
    QLineEdit* txtFind = nullptr;
    std::function<void()> applyFontsAndColours; // to both boxes
};

class PageView : public QObject {
    Q_OBJECT
public:
    PageView(AppContext& context, Book& book, PageWidgets widgets, QObject* parent = nullptr);

    // Opens the book on its first record, which composes the first page.
    // False (after a message naming the file) when the book cannot be read.
    bool open();

    void WriteTextToScreen();
    void AssignCaption(int fromPage, const QString& toPage);
    void ApplyDisplaySettings();

    // Selects the first occurrence of text on the page (PageText's rule),
    // with the focus in the page box; false, and nothing changed, when the
    // rule finds none.
    bool selectOccurrence(const QString& text);

    // While one lives, a move within a query composes no page: the caller
    // moves on before the reader could see it. Everything else a reposition
    // does (messages, an empty result set back to the book) still happens.
    class Unseen {
    public:
        explicit Unseen(PageView& view)
            : m_view(view)
        {
            ++m_view.m_unseen;
        }
        ~Unseen() { --m_view.m_unseen; }
        Unseen(const Unseen&) = delete;
        Unseen& operator=(const Unseen&) = delete;

    private:
        PageView& m_view;
    };

    // The composed text of the page, with CR LF line ends: what export and
    // print use (the page box holds one character per line break).
    QString pageText() const { return m_pageText; }

Q_SIGNALS:
    // The page of the current section stands (or the book has none): its
    // note is to be shown.
    void sectionShown();

private:
    void onReposition();

    AppContext& m_ctx;
    Book& m_book;
    RecordCursor& m_cursor;
    PageWidgets m_w;
    QString m_pageText;
    // What the page box was last given, and the box's revision then: the
    // same page again need not be laid out anew.
    QString m_shown;
    int m_shownRevision = -1;
    int m_unseen = 0;
};
