// Watches a program's main window from outside, as a user's eyes would: starts
// the program, reads the window's pixels off the X server as fast as the
// server gives them, and tells when the window was mapped, when it was first
// painted, and when its file list first showed rows. Closes the window (as
// the window manager's close button does) once the rows are there and waits
// for the program to end.
//
//   tessary-window-frames [--timeout SECONDS] [--keep DIR] -- PROGRAM ARGUMENTS...
//
// Prints, one a line, in milliseconds from just before the program was
// started:
//   mapped MS       the window first viewable
//   painted MS      the first frame of the window painted (mostly light)
//   rows MS         the first frame whose file list shows rows
//   before-rows N   painted frames seen before the rows' frame
//   exit STATUS     the program's exit status
// With --keep, every distinct frame is written there as a PPM picture named
// by its time. Exits 0 when the rows were seen and the program ended by
// itself, else 1.
//
// The list's area and its rows are judged as the real-desktop tests judge
// them: right of the folder tree (the left quarter), between the top fifth
// and two thirds of the height, at least four separate bands of dark text.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

long PidOf(Display* display, Window window) {
    static Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

std::string NameOf(Display* display, Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) && name != nullptr) {
        text = name;
        XFree(name);
    }
    return text;
}

// The program's main window: a viewable window of the process, named as the
// main window is, at most two levels below the root (a window manager puts
// its frame between).
Window FindMainWindow(Display* display, Window parent, long pid, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = count; i-- > 0 && found == 0;) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (PidOf(display, children[i]) == pid && NameOf(display, children[i]).rfind("Tessary", 0) == 0 &&
            attributes.width > 200 && attributes.height > 200) {
            found = children[i];
        } else if (depth > 0) {
            found = FindMainWindow(display, children[i], pid, depth - 1);
        }
    }
    if (children) XFree(children);
    return found;
}

int ErrorsIgnored(Display*, XErrorEvent*) { return 0; }

struct Frame {
    bool painted = false;
    int bands = 0;
};

// Luminance of a pixel of a 24-bit true-colour image.
int Gray(const XImage* image, int x, int y) {
    const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line + x * 4);
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000;
}

Frame Judge(const XImage* image) {
    Frame frame;
    const int width = image->width, height = image->height;
    long light = 0, seen = 0;
    for (int y = 0; y < height; y += 7) {
        for (int x = 0; x < width; x += 7) {
            ++seen;
            light += Gray(image, x, y) > 150;
        }
    }
    frame.painted = seen > 0 && light * 2 > seen;
    const int left = width / 4 + 10, right = width - 10, top = height / 5, bottom = height * 2 / 3;
    bool inside = false;
    for (int y = top; y < bottom; ++y) {
        bool dark = false;
        for (int x = left; x < right && !dark; ++x) dark = Gray(image, x, y) < 90;
        if (dark && !inside) ++frame.bands;
        inside = dark;
    }
    return frame;
}

void Keep(const std::string& folder, double ms, const XImage* image) {
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%07.1f.ppm", ms);
    FILE* out = std::fopen((folder + name).c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const std::uint32_t pixel =
                *reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line + x * 4);
            const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                          static_cast<unsigned char>(pixel)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    std::fclose(out);
}

void CloseWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    double timeoutMs = 120000;
    std::string keep;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
        if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
            timeoutMs = std::atof(argv[++first]) * 1000;
        } else if (std::strcmp(argv[first], "--keep") == 0 && first + 1 < argc) {
            keep = argv[++first];
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--timeout SECONDS] [--keep DIR] -- PROGRAM ARGUMENTS...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window-frames: no display\n");
        return 2;
    }
    XSetErrorHandler(ErrorsIgnored);
    const Window root = DefaultRootWindow(display);
    const bool shared = XShmQueryExtension(display);

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    if (child < 0) return 2;

    Window window = 0;
    double mapped = -1, painted = -1, rows = -1;
    int beforeRows = 0;
    int status = -1;
    bool ended = false;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    int imageWidth = 0, imageHeight = 0;
    std::vector<char> previous;
    bool closed = false;
    double closedAt = 0;
    while (!ended) {
        const double now = NowMs();
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        if (now - start > timeoutMs || (closed && now - closedAt > 60000)) {
            std::fprintf(stderr, "window-frames: %s\n", closed ? "the program did not end after its window was closed"
                                                                 : "timed out before the rows were drawn");
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            status = -1;
            break;
        }
        if (closed) {
            usleep(2000);
            continue;
        }
        if (window == 0) {
            window = FindMainWindow(display, root, child, 2);
            if (window == 0) {
                usleep(500);
                continue;
            }
            mapped = NowMs() - start;
        }
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
            window = 0;
            continue;
        }
        if (image == nullptr || attributes.width != imageWidth || attributes.height != imageHeight) {
            if (image) {
                if (shared) {
                    XShmDetach(display, &segment);
                    shmdt(segment.shmaddr);
                }
                XDestroyImage(image);
                image = nullptr;
            }
            imageWidth = attributes.width;
            imageHeight = attributes.height;
            if (shared) {
                image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr, &segment,
                                        imageWidth, imageHeight);
                segment.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
                segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
                segment.readOnly = False;
                XShmAttach(display, &segment);
                shmctl(segment.shmid, IPC_RMID, nullptr);
            }
        }
        const double taken = NowMs() - start;
        bool got = false;
        if (shared) {
            got = XShmGetImage(display, window, image, 0, 0, AllPlanes);
        } else {
            if (image) XDestroyImage(image);
            image = XGetImage(display, window, 0, 0, imageWidth, imageHeight, AllPlanes, ZPixmap);
            got = image != nullptr;
        }
        if (!got || image->bits_per_pixel != 32) continue;
        const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
        if (previous.size() == bytes && std::memcmp(previous.data(), image->data, bytes) == 0) continue;
        previous.assign(image->data, image->data + bytes);
        if (!keep.empty()) Keep(keep, taken, image);
        const Frame frame = Judge(image);
        if (!frame.painted) continue;
        if (painted < 0) painted = taken;
        if (frame.bands >= 4) {
            rows = taken;
            CloseWindow(display, window);
            closed = true;
            closedAt = NowMs();
        } else {
            ++beforeRows;
        }
    }
    std::printf("mapped %.1f\npainted %.1f\nrows %.1f\nbefore-rows %d\n", mapped, painted, rows, beforeRows);
    const int exitStatus = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::printf("exit %d\n", exitStatus);
    return rows >= 0 && exitStatus >= 0 ? 0 : 1;
}
