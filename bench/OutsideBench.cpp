// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's actions seen from outside the process, as the reader sees
// them: the program runs under a private X server (Xvfb, started here, so
// nothing else draws on it), each key is sent with XTest, and the frame is seen
// painted when XDamage reports the screen changed. An action's figure is the
// time from the key to the last change of the burst it caused (a burst ends
// after 80 ms without a change). Each action is run the same way against the
// bare window (corvessa-bare-window --stay), which answers the same keys with
// the least Qt can do for them, and each figure is set beside one frame.
//
//   corvessa-bench-outside BOOK...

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
};

void press(Display_& x, const Key& key)
{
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
};

struct Figures {
    double start = -1;
    std::vector<double> actions;
};

double medianOf(std::vector<double> values)
{
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One program: started, its first frame awaited, then each action a few
// times, each time from a screen at rest.
Figures measure(
    Display_& x, const std::vector<std::string>& argv, const std::vector<Action>& actions, int rounds)
{
    Figures figures;
    XDamageSubtract(x.dpy, x.damage, None, None);
    lastChange(x, Clock::now(), 0, 0);
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(argv);
    figures.start = lastChange(x, start, 10000, 400);
    // The pointer rests in the middle of the screen, over the main window
    // and every dialog it centres.
    const Screen* screen = DefaultScreenOfDisplay(x.dpy);
    XTestFakeMotionEvent(x.dpy, -1, WidthOfScreen(screen) / 2, HeightOfScreen(screen) / 2, 0);
    XFlush(x.dpy);
    lastChange(x, Clock::now(), 300, 200);
    for (const Action& action : actions) {
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            focusUnderPointer(x);
            const Clock::time_point sent = Clock::now();
            press(x, action.key);
            times.push_back(lastChange(x, sent, 1000));
            if (action.undo.sym != NoSymbol) {
                focusUnderPointer(x);
                press(x, action.undo);
                lastChange(x, Clock::now(), 1000);
            }
        }
        figures.actions.push_back(medianOf(times));
        if (getenv("CORVESSA_OUTSIDE_TRACE"))
            std::fprintf(stderr, "%s: %s\n", argv[0].c_str(), action.what);
    }
    // Ended as a logout ends it; a program still busy after two seconds
    // (a question on screen) is killed.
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

    const std::vector<Action> actions {
        { "new page: 5 sections a page", { XK_F5, true }, { XK_F4, true } },
        { "Go to page dialog shown", { XK_F5 }, { XK_Escape } },
        { "headers index shown", { XK_h, false, true }, { XK_Escape } },
        { "Options dialog shown", { XK_o, false, true }, { XK_Escape } },
        { "note search shown", { XK_y, false, true }, { XK_Escape } },
    };
    constexpr int kRounds = 11;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Corvessa from outside: XTest keys, XDamage frames, medians of %d rounds\n", kRounds);
    for (int i = 1; i < argc; ++i) {
        const std::string book = argv[i];
        const Figures ours = measure(x, { CORVESSA_BINARY, "--book", book }, actions, kRounds);
        const Figures bare = measure(x, { CORVESSA_BARE_WINDOW, "--stay", book }, actions, kRounds);
        std::printf("\n== %s ==\n", book.c_str());
        std::printf("%-34s %9.2f ms | bare window %9.2f ms | %5.2fx\n", "start to the first frame settled",
            ours.start, bare.start, bare.start > 0 ? ours.start / bare.start : 0);
        for (size_t a = 0; a < actions.size(); ++a)
            line(actions[a].what, ours.actions[a], bare.actions[a]);
    }
    XDamageDestroy(x.dpy, x.damage);
    XCloseDisplay(x.dpy);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}
