// Test helper: closes a window the way a window manager's close button does,
// with the ICCCM WM_DELETE_WINDOW message, so that the program runs its own
// close handling (and saves its settings). A signal would end it unsaved.
//
//   close_window TITLE SECONDS
//
// Waits up to SECONDS for a mapped top-level window whose title is exactly
// TITLE and that takes WM_DELETE_WINDOW, sends the message and ends with 0;
// ends with 1 when no such window appears in time, 2 on bad use or when the
// display ($DISPLAY) cannot be opened.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct XFreer {
    void operator()(void* data) const { XFree(data); }
};

// Without a window manager nobody reparents, so the program's windows are
// children of the root; _NET_WM_NAME is UTF-8, WM_NAME the fallback.
std::string titleOf(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        std::unique_ptr<unsigned char, XFreer> owned(data);
        if (type == utf8 && format == 8) return std::string(reinterpret_cast<char*>(data), count);
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        std::unique_ptr<char, XFreer> owned(name);
        return name;
    }
    return {};
}

bool takesDelete(Display* display, Window window, Atom deleteWindow) {
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
    std::unique_ptr<Atom, XFreer> owned(protocols);
    for (int i = 0; i < count; ++i) {
        if (protocols[i] == deleteWindow) return true;
    }
    return false;
}

Window findWindow(Display* display, const std::string& title, Atom deleteWindow) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return None;
    std::unique_ptr<Window, XFreer> owned(children);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (titleOf(display, children[i]) == title && takesDelete(display, children[i], deleteWindow)) {
            return children[i];
        }
    }
    return None;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE SECONDS\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[2]));

    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "%s: cannot open display \"%s\"\n", argv[0], XDisplayName(nullptr));
        return 2;
    }
    // A window can vanish between listing and looking at it (the program
    // makes and drops helper windows while it starts); Xlib's default
    // handler would end this helper on that BadWindow.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);

    for (;;) {
        if (const Window window = findWindow(display.get(), title, deleteWindow); window != None) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display.get(), window, False, NoEventMask, &event);
            XSync(display.get(), False);
            return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "%s: no window titled \"%s\" appeared\n", argv[0], title.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
