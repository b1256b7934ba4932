// Test, built for the Linux host of the Wine run: files dragged onto the
// Windows window from an X client, as a Linux file manager drags them. It
// starts the window's helper under Wine, offers a file and a folder as
// text/uri-list through the XDND protocol at the point over the list that
// the helper names, and checks what the window listed and logged.
//
//   xdnd_drop_test WINE_LOADER SHOWN_WINDOW_CHILD
//
// Every wait has a deadline and says what it waited for.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Each wait starts this span afresh, so it bounds one step and not the whole run.
constexpr auto kWait = std::chrono::seconds(20);
constexpr const char* kWindowLimitMs = "40000";  // the helper's own, for the rows to come

// Besides the exit code, this decides in main whether the helper is killed early and whether its
// rows are checked at all.
int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
}

// The child process and the read end of its standard output. Bytes that arrive beyond the line
// being returned stay in pending for the next call.
struct Helper {
    pid_t pid = -1;
    int out = -1;
    std::string pending;

    // The next line of the helper's output, without its line end; false at
    // its end or past the deadline.
    bool line(std::string& text, Clock::time_point until) {
        for (;;) {
            // Text already held is searched before the pipe is read, because one read can bring
            // several lines. After "a\r\nb\r\n" the first call returns "a" and the second returns
            // "b" without polling.
            const std::size_t end = pending.find('\n');
            if (end != std::string::npos) {
                text = pending.substr(0, end);
                if (!text.empty() && text.back() == '\r') text.pop_back();
                pending.erase(0, end + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{out, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the deadline check
            // decides whether to go on.
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            // At the end of the output a last piece without a newline is not returned as a line.
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // The exit code, or -1 when it had to be ended past the deadline.
    int wait(Clock::time_point until) {
        // waitpid has no timeout, so it is polled every 20 ms. Past the deadline the child is
        // killed and then waited for without a limit, so that it is reaped. A child ended by a
        // signal also gives -1.
        int status = 0;
        while (Clock::now() < until) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            ::usleep(20000);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
};

// Runs the command with its standard output on a pipe, while standard error stays shared with this
// test. The parent must close its copy of the write end, or line() would never see the end of the
// output. If the program cannot be executed the child exits with 127, and the first line() returns
// false.
Helper start(const std::vector<std::string>& command) {
    Helper h;
    int fds[2];
    if (::pipe(fds) != 0) return h;
    h.pid = ::fork();
    if (h.pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        // The pointers borrow the strings in command, which stay in place until execv replaces the
        // process; execv needs the closing null.
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    h.out = fds[0];
    return h;
}

std::string fileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // The byte has to be unsigned, both for isalnum and for the shift below, where a negative
    // value would index outside the digits. A space, 0x20, becomes "%20".
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::string_view("/-_.~").find(static_cast<char>(c)) != std::string_view::npos) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The XDND source's side of one drag to one point.
class XdndDrag {
public:
    explicit XdndDrag(Display* display) : display_(display) {
        root_ = DefaultRootWindow(display);
        // This window is never mapped; it exists to own the selection and to receive the target's
        // messages.
        self_ = XCreateSimpleWindow(display, root_, 0, 0, 1, 1, 0, 0, 0);
        // The atom members have no initial value, so each must be listed here. Passing False
        // creates an atom that the server does not know yet.
        for (auto [atom, name] : {std::pair{&aware_, "XdndAware"}, {&enter_, "XdndEnter"},
                                  {&position_, "XdndPosition"}, {&status_, "XdndStatus"},
                                  {&leave_, "XdndLeave"}, {&drop_, "XdndDrop"}, {&finished_, "XdndFinished"},
                                  {&selection_, "XdndSelection"}, {&copy_, "XdndActionCopy"},
                                  {&uriList_, "text/uri-list"}, {&targets_, "TARGETS"}}) {
            *atom = XInternAtom(display, name, False);
        }
        // The target asks the owner of XdndSelection for the file names, so ownership is taken
        // before any message of the drag is sent.
        XSetSelectionOwner(display, selection_, self_, CurrentTime);
    }

    // The XDND-aware window at a point of the root window and its protocol
    // version, or None while there is none (the window not yet mapped).
    Window awareAt(int x, int y, long& version) {
        Window parent = root_, child = None;
        int cx = 0, cy = 0;
        // Goes down from the root one child at a time, since a window manager may have put the
        // program's window inside a frame of its own. The point stays in root coordinates
        // throughout, and the outermost window with the property wins.
        while (XTranslateCoordinates(display_, root_, parent, x, y, &cx, &cy, &child) && child != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, child, aware_, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                                   &data) == Success &&
                data) {
                // Xlib returns 32-bit property items as longs, so reading through Atom* is right
                // on 64-bit systems too. An empty property can still return a buffer, which is why
                // it is freed before count is tested.
                version = count ? static_cast<long>(*reinterpret_cast<Atom*>(data)) : 0;
                XFree(data);
                if (count) return child;
            }
            parent = child;
        }
        return None;
    }

    // Must come first in a drag: the later messages go to target_, and handle() answers requests
    // from uris_. The version goes in the top byte, so 5 is sent as 0x05000000; the low bit stays
    // 0 because the only type offered fits in the message itself.
    void enter(Window target, long version, const std::string& uris) {
        target_ = target;
        uris_ = uris;
        send(enter_, {static_cast<long>(self_), std::min(version, 5L) << 24, static_cast<long>(uriList_), 0, 0});
    }
    void position(int x, int y) {
        // Cleared before sending, so that a wait on statusSeen() ends with an answer that came
        // after this call.
        statusSeen_ = false;
        // The point is packed with x in the upper 16 bits and y in the lower: 300,200 becomes
        // 0x012C00C8.
        send(position_, {static_cast<long>(self_), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                         static_cast<long>(copy_)});
    }
    void drop() { send(drop_, {static_cast<long>(self_), 0, CurrentTime, 0, 0}); }
    void leave() { send(leave_, {static_cast<long>(self_), 0, 0, 0, 0}); }

    // Serves the target's requests for the data until done() holds; false
    // past the deadline.
    bool serveUntil(const std::function<bool()>& done, Clock::time_point until) {
        while (!done()) {
            // Xlib may already have read events into its own queue, where a poll on the connection
            // would not show them, so the queue is emptied before sleeping.
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                handle(event);
            }
            if (done()) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            // Sleeps at most 50 ms at a time, so the condition and the deadline are looked at
            // again even when no event comes.
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
        }
        return true;
    }

    bool statusSeen() const { return statusSeen_; }
    // Means something only once statusSeen() is true; before that it is merely false.
    bool accepted() const { return accepted_; }
    bool finishedSeen() const { return finishedSeen_; }
    // Counts requests for the URI list alone, not those for TARGETS.
    int dataRequests() const { return requests_; }

private:
    // A client message of format 32 has room for five longs, so data must not hold more.
    void send(Atom type, std::initializer_list<long> data) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display_;
        event.xclient.window = target_;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        int i = 0;
        for (long value : data) event.xclient.data.l[i++] = value;
        XSendEvent(display_, target_, False, NoEventMask, &event);
        // The event could otherwise stay in Xlib's output buffer while the caller waits for an
        // answer to it.
        XFlush(display_);
    }

    void handle(const XEvent& event) {
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            // The reply repeats the request's fields so that the requestor can match it. The data
            // is written to the requestor's property before the notification goes out, because the
            // notification tells it to read.
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display_;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = request.property;
            if (request.target == uriList_) {
                ++requests_;
                XChangeProperty(display_, request.requestor, request.property, uriList_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uris_.data()), static_cast<int>(uris_.size()));
            } else if (request.target == targets_) {
                const Atom offered[] = {targets_, uriList_};
                XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
            } else {
                // A property of None tells the requestor that this type is not on offer.
                reply.xselection.property = None;
            }
            XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
            XFlush(display_);
        } else if (event.type == ClientMessage && event.xclient.message_type == status_) {
            statusSeen_ = true;
            // Bit 0 of the second value says whether the target would take a drop at this point.
            accepted_ = event.xclient.data.l[1] & 1;
        } else if (event.type == ClientMessage && event.xclient.message_type == finished_) {
            finishedSeen_ = true;
        }
    }

    Display* display_;
    Window root_ = None, self_ = None, target_ = None;
    Atom aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, copy_, uriList_, targets_;
    std::string uris_;
    bool statusSeen_ = false, accepted_ = false, finishedSeen_ = false;
    int requests_ = 0;
};

// The DOS name Wine gives a Unix path under its drive for "/": any letter.
bool namesPath(const std::string& row, const std::string& unixPath) {
    std::string dos = unixPath;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    // "/tmp/a" matches "Z:\tmp\a": six characters plus two for the drive. The length is compared
    // first, which also makes row[1] valid to read.
    return row.size() == dos.size() + 2 && row[1] == ':' && row.substr(2) == dos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xdnd_drop_test WINE_LOADER SHOWN_WINDOW_CHILD\n");
        return 2;
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char folderTemplate[] = "/tmp/morvel-xdnd-XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path folder = folderTemplate;
    std::filesystem::create_directory(folder / "tree");
    // The .bak file is there to be left out, so the folder brings one row and the single file
    // another: the two rows that the helper is told to wait for.
    for (const char* name : {"single.dll", "tree/a.exe", "tree/a.exe.bak"}) std::ofstream(folder / name) << "x";
    // In text/uri-list every entry ends with CRLF, the last one included.
    const std::string uris = fileUri((folder / "single.dll").string()) + "\r\n" + fileUri((folder / "tree").string()) + "\r\n";

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display to drag on\n");
        std::filesystem::remove_all(folder);
        return 2;
    }
    Helper helper = start({argv[1], argv[2], kWindowLimitMs, "2"});
    std::string line;
    int x = 0, y = 0;
    if (!helper.line(line, Clock::now() + kWait) || std::sscanf(line.c_str(), "drop at %d %d", &x, &y) != 2) {
        fail("the window named no point to drop at (got \"" + line + "\")");
    } else {
        XdndDrag drag(display);
        long version = 0;
        Window target = None;
        // The helper prints its point without waiting for the X server to map the window, so the
        // window is looked for until it appears.
        const auto until = Clock::now() + kWait;
        while ((target = drag.awareAt(x, y, version)) == None && Clock::now() < until) ::usleep(20000);
        if (target == None) {
            fail("no XDND-aware window at " + std::to_string(x) + "," + std::to_string(y));
        } else {
            drag.enter(target, version, uris);
            drag.position(x, y);
            if (!drag.serveUntil([&] { return drag.statusSeen(); }, Clock::now() + kWait)) {
                fail("the window sent no XdndStatus");
            } else if (!drag.accepted()) {
                drag.leave();
                fail("the window refused the drag over the list (XdndStatus without accept), after " +
                     std::to_string(drag.dataRequests()) + " request(s) for the names");
            } else {
                // Sent only after an accepting status; a refused drag is ended with leave()
                // instead.
                drag.drop();
                if (!drag.serveUntil([&] { return drag.finishedSeen(); }, Clock::now() + kWait))
                    fail("the window sent no XdndFinished after the drop");
            }
        }
    }
    // Closing the connection destroys the source window and gives up the selection, so it has to
    // wait until the target has finished fetching the names.
    XCloseDisplay(display);
    // A refused drag brings no rows: the window need not be waited for.
    if (failures) ::kill(helper.pid, SIGKILL);

    std::vector<std::string> rows;
    bool leftOutLogged = false;
    // The output is read to its end before the exit code is awaited, because a helper blocked on a
    // full pipe would never exit.
    while (helper.line(line, Clock::now() + kWait)) {
        if (line.rfind("log: ", 0) == 0) {
            leftOutLogged = leftOutLogged || line == "log: Left out 1 backup copy or packer temporary file";
        } else {
            rows.push_back(line);
        }
    }
    const int exitCode = helper.wait(Clock::now() + kWait);
    // After a failed drag these checks would only repeat the first failure in other words, so they
    // are skipped.
    if (!failures) {
        if (exitCode != 0) fail("the window ended with " + std::to_string(exitCode) + " instead of listing two rows");
        // The size is tested first so that both rows exist when they are compared. Their order
        // counts too: the file was offered before the folder.
        if (rows.size() != 2 || !namesPath(rows[0], (folder / "single.dll").string()) ||
            !namesPath(rows[1], (folder / "tree/a.exe").string())) {
            std::string listed;
            for (const std::string& r : rows) listed += "\n  " + r;
            fail("the list holds other rows than single.dll and tree\\a.exe:" + listed);
        }
        if (!leftOutLogged) fail("the log does not say that the backup copy was left out");
    }
    std::filesystem::remove_all(folder);
    std::printf("%s\n", failures ? "the X client's drop did not reach the list" : "the X client's drop reached the list");
    return failures ? 1 : 0;
}
