// Looks at and pokes top-level windows of an X display, for the window tests and benchmark:
//   x_window_tool find TITLE [TIMEOUT_MS]  prints the id of the top-level window titled TITLE
//   x_window_tool state ID                 prints viewable, iconic (minimised by a window
//                                          manager), unmapped or gone
//   x_window_tool close ID                 asks the window to close, as a title bar's button does
//   x_window_tool owner SELECTION          prints owned or free
//   x_window_tool keys ID COMBO...         focuses the window and presses each combination
//                                          ("ctrl+v", "a", "ctrl+Return") through XTEST
//   x_window_tool watch ID X Y W H         reads lines from stdin: "learn NAME" keeps the
//                                          region's pixels as they are now under NAME; "go NAME"
//                                          waits until the window is on screen showing exactly
//                                          those pixels and answers the milliseconds (-1 after 10 s)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

int ignore_errors(Display*, XErrorEvent*) { return 0; }

std::optional<std::string> window_title(Display* display, Window window) {
    Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success && data) {
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        std::string title(name);
        XFree(name);
        return title;
    }
    return std::nullopt;
}

// Depth first: a window manager puts each client window inside a frame of its own.
Window find_window(Display* display, Window under, const std::string& title, int depth = 0) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (depth > 3 || !XQueryTree(display, under, &root_return, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        if (window_title(display, children[i]) == title) found = children[i];
    for (unsigned i = 0; i < count && !found; ++i) found = find_window(display, children[i], title, depth + 1);
    if (children) XFree(children);
    return found;
}

// The ICCCM state a window manager keeps on the client window; none without a manager.
std::optional<long> wm_state(Display* display, Window window) {
    Atom wm_state_atom = XInternAtom(display, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, wm_state_atom, 0, 2, False, wm_state_atom, &type, &format, &count, &after,
                           &data) != Success || !data)
        return std::nullopt;
    std::optional<long> state;
    if (count >= 1 && format == 32) state = reinterpret_cast<long*>(data)[0];
    XFree(data);
    return state;
}

// "ctrl+shift+v": modifiers held while the last key is pressed.
bool press_combination(Display* display, const std::string& combination) {
    std::vector<KeyCode> codes;
    std::size_t start = 0;
    while (start <= combination.size()) {
        std::size_t plus = combination.find('+', start);
        if (plus == start) plus = combination.find('+', start + 1);  // a lone "+" is the key itself
        std::string part = combination.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (part == "ctrl") part = "Control_L";
        else if (part == "shift") part = "Shift_L";
        else if (part == "alt") part = "Alt_L";
        const KeySym sym = XStringToKeysym(part.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (!code) return false;
        codes.push_back(code);
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
    return true;
}

// None while the window is not on screen.
std::optional<std::uint64_t> region_hash(Display* display, Window window, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    std::uint64_t hash = 1469598103934665603ull;
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
    for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ static_cast<unsigned char>(image->data[i])) * 1099511628211ull;
    XDestroyImage(image);
    return hash;
}

int watch(Display* display, Window window, int x, int y, int w, int h) {
    std::map<std::string, std::uint64_t> learned;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string name = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "learn") {
            const auto now = region_hash(display, window, x, y, w, h);
            if (now) learned[name] = *now;
            std::cout << (now ? "learned" : "hidden") << std::endl;
        } else if (command == "go" && learned.count(name)) {
            const auto start = std::chrono::steady_clock::now();
            const auto limit = start + std::chrono::seconds(10);
            double took = -1;
            while (std::chrono::steady_clock::now() < limit) {
                if (region_hash(display, window, x, y, w, h) == learned[name]) {
                    took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::cout << took << std::endl;
        } else {
            std::cout << "?" << std::endl;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x_window_tool find|state|close|watch ...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_window_tool: no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    const std::string command = argv[1];
    if (command == "find") {
        const int timeout_ms = argc > 3 ? std::atoi(argv[3]) : 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (Window window = find_window(display, DefaultRootWindow(display), argv[2])) {
                std::printf("%lu\n", window);
                return 0;
            }
            if (std::chrono::steady_clock::now() >= deadline) return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (command == "owner") {
        std::puts(XGetSelectionOwner(display, XInternAtom(display, argv[2], False)) ? "owned" : "free");
        return 0;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    if (command == "state") {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) std::puts("gone");
        else if (wm_state(display, window) == IconicState) std::puts("iconic");
        else std::puts(attributes.map_state == IsViewable ? "viewable" : "unmapped");
        return 0;
    }
    if (command == "close") {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
        return 0;
    }
    if (command == "keys") {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 3; i < argc; ++i) {
            if (!press_combination(display, argv[i])) {
                std::fprintf(stderr, "x_window_tool: unknown key in %s\n", argv[i]);
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    if (command == "watch" && argc == 7)
        return watch(display, window, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    std::fprintf(stderr, "x_window_tool: unknown command %s\n", command.c_str());
    return 2;
}
