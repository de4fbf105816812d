// Start-up time: from exec of a program to its first window mapped on the X
// server, for the application and for a minimal Qt window (startup_minimal),
// runs interleaved, each with a fresh home so that nothing is stored yet. Wall
// time and the CPU time the process used until then, medians over the runs,
// and their ratios. Beside them, the time until the window first holds a
// drawn picture: a program may map its window before it has set up its fonts
// and laid out its text, which the map alone does not tell. Needs an X server
// with a black root (run it through bench/startup.sh, which starts a virtual
// one).
//   bench_startup [runs] [application] [minimal]
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    double drawnMs = 0;
};

// CPU time of every thread of the process so far, from the scheduler's own
// nanosecond account (the tick-based one is too coarse for a start-up).
double cpuMillisOf(pid_t pid) {
    double nanos = 0;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        double running = 0;
        if (stat >> running) {
            nanos += running;
        }
    }
    return nanos / 1e6;
}

pid_t launch(const std::string& program, const fs::path& home) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    for (const char* dir : {".config", ".local/share", ".cache"}) {
        fs::create_directories(home / dir);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// Waits for the first window mapped on the screen; none when the program
// ended first or nothing came within the time limit.
xcb_window_t waitForMap(xcb_connection_t* connection, pid_t pid) {
    const auto limit = Clock::now() + std::chrono::seconds(30);
    const int fd = xcb_get_file_descriptor(connection);
    while (Clock::now() < limit) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window =
                mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : XCB_NONE;
            std::free(event);
            if (mapped) {
                return window;
            }
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return XCB_NONE;
        }
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(fd, &ready);
        timeval wait{0, 2000};
        select(fd + 1, &ready, nullptr, nullptr, &wait);
    }
    return XCB_NONE;
}

// Whether the window's picture holds more than one colour. Until the program
// draws, a mapped window shows the black root through it; a ground alone,
// without a word or an edge on it, is not a drawn window either.
bool holdsPicture(xcb_connection_t* connection, xcb_window_t window, uint16_t width,
                  uint16_t height) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0U),
        nullptr);
    if (!image) {
        return false;
    }
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    const size_t count = size_t(xcb_get_image_data_length(image)) / sizeof(uint32_t);
    const bool varied = count > 0 && std::any_of(pixels, pixels + count,
                                                 [first = pixels[0] & 0xFFFFFF](uint32_t pixel) {
                                                     return (pixel & 0xFFFFFF) != first;
                                                 });
    std::free(image);
    return varied;
}

// Looks at the window every few milliseconds until it holds a picture. A
// mapped window has its size already: it is asked for once.
bool waitForPicture(xcb_connection_t* connection, xcb_window_t window, pid_t pid) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry) {
        return false;
    }
    const uint16_t width = geometry->width;
    const uint16_t height = geometry->height;
    std::free(geometry);
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < limit) {
        if (holdsPicture(connection, window, width, height)) {
            return true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return false;
        }
        usleep(3000);
    }
    return false;
}

bool measure(xcb_connection_t* connection, const std::string& program, Sample& sample) {
    const fs::path home = fs::temp_directory_path() / ("bench-startup-" + std::to_string(getpid()));
    fs::remove_all(home);
    const auto start = Clock::now();
    const pid_t pid = launch(program, home);
    const xcb_window_t window = waitForMap(connection, pid);
    const auto mapped = Clock::now();
    bool drawn = false;
    if (window != XCB_NONE) {
        sample.cpuMs = cpuMillisOf(pid);
        sample.wallMs = std::chrono::duration<double, std::milli>(mapped - start).count();
        drawn = waitForPicture(connection, window, pid);
        sample.drawnMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fs::remove_all(home);
    return drawn;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string application = argc > 2 ? argv[2] : (here.parent_path() / "bin/pos").string();
    const std::string minimal = argc > 3 ? argv[3] : (here / "startup_minimal").string();

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_startup: no X server (run bench/startup.sh)\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> appWall, appCpu, appDrawn, minWall, minCpu, minDrawn;
    // One unmeasured start of each fills the page cache, as on a device in use.
    Sample warm;
    if (!measure(connection, application, warm) || !measure(connection, minimal, warm)) {
        std::fprintf(stderr, "bench_startup: a program showed no window, or drew nothing in it\n");
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        Sample app;
        Sample bare;
        // Alternate which goes first, so neither always follows the other.
        const bool appFirst = run % 2 == 0;
        if (!measure(connection, appFirst ? application : minimal, appFirst ? app : bare) ||
            !measure(connection, appFirst ? minimal : application, appFirst ? bare : app)) {
            std::fprintf(stderr,
                         "bench_startup: a program showed no window, or drew nothing in it\n");
            return 1;
        }
        appWall.push_back(app.wallMs);
        appCpu.push_back(app.cpuMs);
        appDrawn.push_back(app.drawnMs);
        minWall.push_back(bare.wallMs);
        minCpu.push_back(bare.cpuMs);
        minDrawn.push_back(bare.drawnMs);
    }
    xcb_disconnect(connection);

    const double wall = median(appWall) / median(minWall);
    const double cpu = median(appCpu) / median(minCpu);
    const double drawn = median(appDrawn) / median(minDrawn);
    std::printf(
        "exec to first window mapped, and to its first picture drawn, medians of %d "
        "interleaved runs\n",
        runs);
    std::printf("%-24s %10s %10s %10s\n", "", "wall ms", "CPU ms", "drawn ms");
    std::printf("%-24s %10.1f %10.1f %10.1f\n", "application", median(appWall), median(appCpu),
                median(appDrawn));
    std::printf("%-24s %10.1f %10.1f %10.1f\n", "minimal Qt window", median(minWall),
                median(minCpu), median(minDrawn));
    std::printf("%-24s %10.2f %10.2f %10.2f   (budget 1.50 on the wall time to the map)%s\n",
                "ratio", wall, cpu, drawn, wall <= 1.5 ? "" : "  over budget");
    return 0;
}
