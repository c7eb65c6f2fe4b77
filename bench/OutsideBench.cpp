// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's actions seen from outside the process, as the reader sees
// them: the program runs under a private X server (Xvfb, started here, so
// nothing else draws on it), each key is sent with XTest, and the frame is seen
// painted when XDamage reports the screen changed. An action's figure is the
// time from the key to the last change of the burst it caused (a burst ends
// after 80 ms without a change). Each action is run the same way against the
// bare window (corvessa-bare-window --stay), which answers the same keys with
// the least Qt can do for them, and each figure is set beside one frame.
// Clicks are sent with XTest too, where the window puts the control (the
// main window stands at the top left, without a window manager, and its
// bottom frames keep their place above its bottom edge).
//
// Start-up is measured on paired starts, ours and the bare window's in
// turn, and its ratio is the median of the pairs' ratios.
//
//   corvessa-bench-outside BOOK...
//
// CORVESSA_OUTSIDE_ONLY=NAME,... runs only the actions whose names hold one
// of the parts given (the others print -1).

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Display_ {
    Display* dpy = nullptr;
    Window root = 0;
    int damageEvent = 0;
    Damage damage = 0;
    // Whether a change has covered this point since it was set (-1: none asked).
    int watchX = -1, watchY = -1;
    bool watchedChanged = false;
};

// Waits for screen changes: the time (from start) of the last change of the
// burst that begins within firstWithin ms, or -1 if none began.
double lastChange(Display_& x, Clock::time_point start, double firstWithin, double quietMs = 80)
{
    double first = -1, last = -1;
    for (;;) {
        while (XPending(x.dpy)) {
            XEvent event;
            XNextEvent(x.dpy, &event);
            if (event.type == x.damageEvent + XDamageNotify) {
                const auto* notify = reinterpret_cast<const XDamageNotifyEvent*>(&event);
                const XRectangle& area = notify->area;
                if (x.watchX >= area.x && x.watchX < area.x + area.width && x.watchY >= area.y
                    && x.watchY < area.y + area.height)
                    x.watchedChanged = true;
                last = msSince(start);
                if (first < 0)
                    first = last;
            }
        }
        XDamageSubtract(x.dpy, x.damage, None, None);
        XFlush(x.dpy);
        const double now = msSince(start);
        if (first < 0 && now > firstWithin)
            return -1;
        if (first >= 0 && now - last > quietMs)
            return last;
        pollfd fd { ConnectionNumber(x.dpy), POLLIN, 0 };
        poll(&fd, 1, 2);
    }
}

struct Key {
    KeySym sym;
    bool shift = false;
    bool control = false;
    bool alt = false;
    // A click at this point of the screen instead of a key (clickX >= 0).
    int clickX = -1, clickY = -1;
    // Sent without giving the window under the pointer the focus first: an
    // open menu holds the keyboard, and a focus change would close it.
    bool toMenu = false;
};

Key shifted(KeySym sym)
{
    return Key { sym, true };
}

Key alt(KeySym sym)
{
    Key key { sym };
    key.alt = true;
    return key;
}

Key toMenu(KeySym sym)
{
    Key key { sym };
    key.toMenu = true;
    return key;
}

// The keys that type a word of lower-case letters.
std::vector<Key> typed(const char* word)
{
    std::vector<Key> keys;
    for (const char* c = word; *c; ++c)
        keys.push_back(Key { KeySym(XK_a + (*c - 'a')) });
    return keys;
}

std::vector<Key> operator+(std::vector<Key> keys, const std::vector<Key>& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

std::vector<Key> operator+(std::vector<Key> keys, const Key& more)
{
    keys.push_back(more);
    return keys;
}

std::vector<Key> repeated(int n, const Key& key)
{
    return std::vector<Key>(size_t(n), key);
}

Key click(int x, int y)
{
    Key key { NoSymbol };
    key.clickX = x;
    key.clickY = y;
    return key;
}

// A little above the middle of the screen: over the dialogs centred on the
// screen and over the message boxes centred on the main window, whose
// middle lies higher (the window is 95 % of the screen high, at the top).
void pointerToMiddle(Display_& x)
{
    const Screen* screen = DefaultScreenOfDisplay(x.dpy);
    XTestFakeMotionEvent(x.dpy, -1, WidthOfScreen(screen) / 2 - 10, HeightOfScreen(screen) * 47 / 100, 0);
    XFlush(x.dpy);
}

void press(Display_& x, const Key& key)
{
    if (key.clickX >= 0) {
        XTestFakeMotionEvent(x.dpy, -1, key.clickX, key.clickY, 0);
        XTestFakeButtonEvent(x.dpy, 1, True, 0);
        XTestFakeButtonEvent(x.dpy, 1, False, 0);
        // Back over the middle, where the dialogs the next key is meant for stand.
        pointerToMiddle(x);
        return;
    }
    const KeyCode alt = XKeysymToKeycode(x.dpy, XK_Alt_L);
    if (key.alt)
        XTestFakeKeyEvent(x.dpy, alt, True, 0);
    const KeyCode shift = XKeysymToKeycode(x.dpy, XK_Shift_L);
    const KeyCode control = XKeysymToKeycode(x.dpy, XK_Control_L);
    const KeyCode code = XKeysymToKeycode(x.dpy, key.sym);
    if (key.shift)
        XTestFakeKeyEvent(x.dpy, shift, True, 0);
    if (key.control)
        XTestFakeKeyEvent(x.dpy, control, True, 0);
    XTestFakeKeyEvent(x.dpy, code, True, 0);
    XTestFakeKeyEvent(x.dpy, code, False, 0);
    if (key.control)
        XTestFakeKeyEvent(x.dpy, control, False, 0);
    if (key.shift)
        XTestFakeKeyEvent(x.dpy, shift, False, 0);
    if (key.alt)
        XTestFakeKeyEvent(x.dpy, alt, False, 0);
    XFlush(x.dpy);
}

// Without a window manager nothing gives a window the focus, and Qt takes
// no keys for its shortcuts while the focus only follows the pointer: the
// window under the pointer (the main window, or a dialog centred on it) is
// given the focus as a window manager would on a click, and the change it
// paints is let settle before anything is timed.
void focusUnderPointer(Display_& x)
{
    Window rootReturn = 0, child = 0;
    int rootX, rootY, winX, winY;
    unsigned mask;
    if (XQueryPointer(x.dpy, x.root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask) && child)
        XSetInputFocus(x.dpy, child, RevertToPointerRoot, CurrentTime);
    XSync(x.dpy, False);
    lastChange(x, Clock::now(), 50, 30);
}

pid_t spawn(const std::vector<std::string>& argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

struct Action {
    const char* what;
    Key key;
    Key undo; // how the action is taken back before the next round (no sym: none)
    // The bare window's answer to the same kind of action, and its undo.
    Key bareKey;
    Key bareUndo;
    // Sent once, untimed, before the rounds (no sym: none): the find text
    // typed, the section list given the focus.
    std::vector<Key> prepare = {};
    // Sent untimed before each round: the query dialog opened and its
    // connectors set again (each opening puts them back on AND).
    std::vector<Key> before = {};
    // Sent untimed after each round's undo: a second box that comes once
    // the first is closed (a failed find's two messages) closed too, so
    // that no box is left in front of the next action.
    std::vector<Key> after = {};
};

struct Figures {
    double start = -1;
    double firstClickSent = -1; // from the start
    double firstClickAnswered = -1; // from the start
    std::vector<double> actions;
};

bool isNone(const Key& key)
{
    return key.sym == NoSymbol && key.clickX < 0;
}

double medianOf(std::vector<double> values)
{
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of ours / theirs over the pairs both measured; -1 if none.
double pairedRatio(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        if (ours[i] > 0 && theirs[i] > 0)
            ratios.push_back(ours[i] / theirs[i]);
    }
    return medianOf(ratios);
}

// One program: started, its first frame awaited, then each action a few
// times, each time from a screen at rest.
void end(pid_t pid);

// The first click on Next, sent as soon as the window has painted the
// place of the control (the splash before it does not count), and its
// answer: both from the start.
Figures firstClick(Display_& x, const std::vector<std::string>& argv, const Key& next)
{
    Figures figures;
    pointerToMiddle(x);
    XDamageSubtract(x.dpy, x.damage, None, None);
    lastChange(x, Clock::now(), 0, 0);
    x.watchX = next.clickX;
    x.watchY = next.clickY;
    x.watchedChanged = false;
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(argv);
    while (!x.watchedChanged && msSince(start) < 10000)
        lastChange(x, start, 10000, 2);
    x.watchX = x.watchY = -1;
    // The rest of that frame, without waiting for a pause a reader would not make.
    lastChange(x, start, 0, 8);
    figures.firstClickSent = msSince(start);
    press(x, next);
    const double answered = lastChange(x, start, figures.firstClickSent + 2000);
    figures.firstClickAnswered = answered;
    end(pid);
    return figures;
}

// Ended as a logout ends it; a program still busy after two seconds
// (a question on screen) is killed.
void end(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    const Clock::time_point ending = Clock::now();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (msSince(ending) > 2000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
}

// Whether an action is among those CORVESSA_OUTSIDE_ONLY names (parts of
// their names, separated by commas), where it is set: the others are skipped.
bool chosen(const char* what)
{
    const char* only = getenv("CORVESSA_OUTSIDE_ONLY");
    if (!only || !*only)
        return true;
    std::string names = only;
    size_t from = 0;
    for (;;) {
        const size_t comma = names.find(',', from);
        const std::string part = names.substr(from, comma == std::string::npos ? comma : comma - from);
        if (!part.empty() && std::strstr(what, part.c_str()))
            return true;
        if (comma == std::string::npos)
            return false;
        from = comma + 1;
    }
}

// A key the rounds do not time, its change let settle (a dialog or a menu
// opening takes longer than a letter typed).
void untimed(Display_& x, const Key& key, double quietMs)
{
    if (!key.toMenu)
        focusUnderPointer(x);
    press(x, key);
    lastChange(x, Clock::now(), 300, quietMs);
}

Figures measure(Display_& x, const std::vector<std::string>& argv, const std::vector<Action>& actions,
    int rounds, bool bare)
{
    Figures figures;
    XDamageSubtract(x.dpy, x.damage, None, None);
    lastChange(x, Clock::now(), 0, 0);
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(argv);
    figures.start = lastChange(x, start, 10000, 400);
    // The pointer rests over the main window and every dialog and box.
    pointerToMiddle(x);
    lastChange(x, Clock::now(), 300, 200);
    for (const Action& action : actions) {
        if (!chosen(action.what)) {
            figures.actions.push_back(-1);
            continue;
        }
        const Key& key = bare ? action.bareKey : action.key;
        const Key& undo = bare ? action.bareUndo : action.undo;
        if (!bare) {
            for (const Key& step : action.prepare)
                untimed(x, step, 80);
        }
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            if (!bare) {
                for (const Key& step : action.before)
                    untimed(x, step, 40);
            }
            focusUnderPointer(x);
            const Clock::time_point sent = Clock::now();
            press(x, key);
            times.push_back(lastChange(x, sent, 1000));
            if (!isNone(undo)) {
                focusUnderPointer(x);
                press(x, undo);
                lastChange(x, Clock::now(), 1000);
            }
            if (!bare) {
                for (const Key& step : action.after)
                    untimed(x, step, 40);
            }
        }
        figures.actions.push_back(medianOf(times));
        if (getenv("CORVESSA_OUTSIDE_TRACE"))
            std::fprintf(stderr, "%s: %s\n", argv[0].c_str(), action.what);
    }
    end(pid);
    lastChange(x, Clock::now(), 300, 200);
    return figures;
}

void line(const char* what, double ours, double bare)
{
    const double frame = 16.0;
    std::printf("%-34s %9.2f ms | bare window %9.2f ms | one frame %5.1f ms | %5.2fx a frame  (budget <= "
                "1.00x: %s)\n",
        what, ours, bare, frame, ours / frame, ours >= 0 && ours <= frame ? "holds" : "MISSED");
}
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvessa-bench-outside BOOK...\n");
        return 2;
    }
    // The private server tells its display number on a pipe once it is ready.
    int ready[2];
    if (pipe(ready) != 0)
        return 1;
    const pid_t server = fork();
    if (server == 0) {
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char number[16] = {};
    const ssize_t got = read(ready[0], number, sizeof number - 1);
    close(ready[0]);
    if (got <= 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    std::string display = ":";
    display.append(number, std::strcspn(number, "\n"));
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("XAUTHORITY");
    Display_ x;
    x.dpy = XOpenDisplay(nullptr);
    if (!x.dpy) {
        std::fprintf(stderr, "no X server (DISPLAY)\n");
        return 1;
    }
    int base = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x.dpy, &base, &error, &major, &minor)
        || !XDamageQueryExtension(x.dpy, &x.damageEvent, &error)) {
        std::fprintf(stderr, "the X server lacks XTest or XDamage\n");
        return 1;
    }
    // Settings of its own, so the runs neither read nor write the reader's.
    char home[] = "/tmp/corvessa-outside-XXXXXX";
    if (mkdtemp(home))
        setenv("XDG_CONFIG_HOME", home, 1);
    x.root = DefaultRootWindow(x.dpy);
    x.damage = XDamageCreate(x.dpy, x.root, XDamageReportRawRectangles);

    // Where the main window puts its controls on a 1920 x 1080 screen: the
    // data control's Next arrow, the find box, the section list.
    const Screen* screen = DefaultScreenOfDisplay(x.dpy);
    const int bottom = HeightOfScreen(screen) * 95 / 100; // the window's bottom edge
    const Key next = click(408, bottom - 50);
    const Key findBox = click(80, bottom - 50);
    const Key sectionList = click(565, bottom - 49);
    // The find's Next button, clicked: its mnemonic (Alt+N) would press it
    // only after Qt's 100 ms of showing it pressed.
    const Key findNext = click(90, bottom - 24);
    const Key none { NoSymbol };
    // The bare window answers Shift+F1 to Shift+F9 with a new page, F5,
    // Ctrl+O and Ctrl+Y with a small dialog, Ctrl+H with a list, Alt+N with
    // a message box, and a click with the next page.
    const Key barePage { XK_F5, true };
    const Key bareBack { XK_F4, true };
    const Key bareDialog { XK_F5 };
    const Key escape { XK_Escape };
    const Key altN = alt(XK_n);
    const Key tab { XK_Tab };
    const Key enter { XK_Return };
    // The 7-term query of the in-process bench, (lord AND god) OR (jesus AND
    // christ) OR (faith AND hope) OR charity: the terms typed once (the
    // dialog keeps them), then before each round the dialog opened (Alt+Q,
    // the main window's Query) and the connectors set (Down: OR), the focus
    // left on the last term, where Enter is OK.
    const std::vector<Key> queryTerms = std::vector<Key> { alt(XK_q) } + typed("lord") + repeated(2, tab)
        + typed("god") + repeated(2, tab) + typed("jesus") + repeated(2, tab) + typed("christ")
        + repeated(2, tab) + typed("faith") + repeated(2, tab) + typed("hope") + repeated(2, tab)
        + typed("charity") + escape;
    const Key down { XK_Down };
    const std::vector<Key> queryOpened = std::vector<Key> { alt(XK_q) } + repeated(3, tab) + down
        + repeated(4, tab) + down + repeated(4, tab) + down + tab;
    // The feast wizard (Tools, Feast Preparation Wizard: the second item
    // whose mnemonic is F) walked to its topic step: Next from the community
    // name, Enter on the feast and on the number; the topic "l?rd*h" typed.
    // Enter there searches the book and lists what it found in a window of
    // its own; Esc closes the list.
    const std::vector<Key> feastTopic { alt(XK_t), toMenu(XK_f), toMenu(XK_f), toMenu(XK_Return), tab,
        Key { XK_space }, enter, enter, Key { XK_l }, shifted(XK_question), Key { XK_r }, Key { XK_d },
        shifted(XK_asterisk), Key { XK_h } };
    const Key bareList { XK_h, false, true };
    const std::vector<Action> actions {
        { "new page: 5 sections a page", barePage, bareBack, barePage, bareBack },
        { "Go to page dialog shown", { XK_F5 }, escape, bareDialog, escape },
        { "headers index shown", { XK_h, false, true }, escape, { XK_h, false, true }, escape },
        { "Options dialog shown", { XK_o, false, true }, escape, { XK_o, false, true }, escape },
        { "note search shown", { XK_y, false, true }, escape, { XK_y, false, true }, escape },
        { "Next clicked: the next page", next, none, next, none },
        // The section list takes the focus from a click (its list opens and
        // is closed again); Down then chooses the next section.
        { "a section from the list", { XK_Down }, none, barePage, bareBack, { sectionList, escape } },
        // Find Next with nothing typed: its message box.
        { "find: its \"enter some text\" message", findNext, escape, altN, escape },
        // Find Next of a text the book does not hold: the book searched
        // through and its first message ("No more text found with your
        // attributes."); the second, once the cursor is put back, is
        // closed after each round.
        { "find: no match, its message", findNext, escape, altN, escape,
            { findBox, { XK_z }, { XK_z }, { XK_q }, { XK_x } }, {}, { escape } },
        // Query OK: the book queried, the last record's page composed behind
        // the count box, and the box; Esc closes it (and the dialog with it).
        { "query OK: its count box", enter, escape, altN, escape, queryTerms, queryOpened },
        // The feast topic searched for and its list of 500 shown.
        { "feast topic \"l?rd*h\": its list", enter, escape, bareList, escape, feastTopic },
    };
    constexpr int kRounds = 11;
    constexpr int kStarts = 7;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf(
        "Corvessa from outside: XTest keys and clicks, XDamage frames, medians of %d rounds; start-up "
        "ratios the medians of %d paired starts' ratios\n",
        kRounds, kStarts);
    for (int i = 1; i < argc; ++i) {
        const std::string book = argv[i];
        const std::vector<std::string> oursArgv { CORVESSA_BINARY, "--book", book };
        const std::vector<std::string> bareArgv { CORVESSA_BARE_WINDOW, "--stay", book };
        // Started afresh each time, alternating which goes first.
        std::vector<double> oursSent, oursAnswered, bareSent, bareAnswered;
        for (int run = 0; run < kStarts; ++run) {
            for (int which = 0; which < 2; ++which) {
                const bool bare = (run + which) % 2 == 1;
                const Figures f = firstClick(x, bare ? bareArgv : oursArgv, next);
                (bare ? bareSent : oursSent).push_back(f.firstClickSent);
                (bare ? bareAnswered : oursAnswered).push_back(f.firstClickAnswered);
                lastChange(x, Clock::now(), 300, 200);
            }
        }
        const Figures ours = measure(x, oursArgv, actions, kRounds, false);
        const Figures bare = measure(x, bareArgv, actions, kRounds, true);
        std::printf("\n== %s ==\n", book.c_str());
        std::printf("%-34s %9.2f ms | bare window %9.2f ms | %5.2fx\n", "start to the first frame settled",
            ours.start, bare.start, bare.start > 0 ? ours.start / bare.start : 0);
        // Each side's median, and the ratio as the median of the ratios of
        // the pairs (each start of ours beside the bare window's next to it).
        const double sent = medianOf(oursSent), bareSentMs = medianOf(bareSent);
        const double answered = medianOf(oursAnswered), bareAnsweredMs = medianOf(bareAnswered);
        const double sentRatio = pairedRatio(oursSent, bareSent);
        const double answeredRatio = pairedRatio(oursAnswered, bareAnswered);
        std::printf("%-34s %9.2f ms | bare window %9.2f ms | %5.2fx\n", "start to Next clickable", sent,
            bareSentMs, sentRatio);
        std::printf("%-34s %9.2f ms | bare window %9.2f ms | %5.2fx  (budget <= 1.15x: %s)\n",
            "start to the first click answered", answered, bareAnsweredMs, answeredRatio,
            answeredRatio > 0 && answeredRatio <= 1.15 ? "holds" : "MISSED");
        for (size_t a = 0; a < actions.size(); ++a)
            line(actions[a].what, ours.actions[a], bare.actions[a]);
    }
    XDamageDestroy(x.dpy, x.damage);
    XCloseDisplay(x.dpy);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}
