// Start-up time: from exec of a program to its first window mapped on the X
// server, for the application and for a minimal Qt window (startup_minimal),
// runs interleaved, each with a fresh home so that nothing is stored yet. Wall
// time and the CPU time the process used until then, medians over the runs,
// and their ratios. Needs an X server (run it through bench/startup.sh, which
// starts a virtual one).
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

// Waits for the first window mapped on the screen; false when the program
// ended first or nothing came within the time limit.
bool waitForMap(xcb_connection_t* connection, pid_t pid) {
    const auto limit = Clock::now() + std::chrono::seconds(30);
    const int fd = xcb_get_file_descriptor(connection);
    while (Clock::now() < limit) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped) {
                return true;
            }
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return false;
        }
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(fd, &ready);
        timeval wait{0, 2000};
        select(fd + 1, &ready, nullptr, nullptr, &wait);
    }
    return false;
}

bool measure(xcb_connection_t* connection, const std::string& program, Sample& sample) {
    const fs::path home = fs::temp_directory_path() / ("bench-startup-" + std::to_string(getpid()));
    fs::remove_all(home);
    const auto start = Clock::now();
    const pid_t pid = launch(program, home);
    const bool mapped = waitForMap(connection, pid);
    const auto end = Clock::now();
    if (mapped) {
        sample.cpuMs = cpuMillisOf(pid);
        sample.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fs::remove_all(home);
    return mapped;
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

    std::vector<double> appWall, appCpu, minWall, minCpu;
    // One unmeasured start of each fills the page cache, as on a device in use.
    Sample warm;
    if (!measure(connection, application, warm) || !measure(connection, minimal, warm)) {
        std::fprintf(stderr, "bench_startup: a program showed no window\n");
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        Sample app;
        Sample bare;
        // Alternate which goes first, so neither always follows the other.
        const bool appFirst = run % 2 == 0;
        if (!measure(connection, appFirst ? application : minimal, appFirst ? app : bare) ||
            !measure(connection, appFirst ? minimal : application, appFirst ? bare : app)) {
            std::fprintf(stderr, "bench_startup: a program showed no window\n");
            return 1;
        }
        appWall.push_back(app.wallMs);
        appCpu.push_back(app.cpuMs);
        minWall.push_back(bare.wallMs);
        minCpu.push_back(bare.cpuMs);
    }
    xcb_disconnect(connection);

    const double wall = median(appWall) / median(minWall);
    const double cpu = median(appCpu) / median(minCpu);
    std::printf("exec to first window mapped, medians of %d interleaved runs\n", runs);
    std::printf("%-24s %10s %10s\n", "", "wall ms", "CPU ms");
    std::printf("%-24s %10.1f %10.1f\n", "application", median(appWall), median(appCpu));
    std::printf("%-24s %10.1f %10.1f\n", "minimal Qt window", median(minWall), median(minCpu));
    std::printf("%-24s %10.2f %10.2f   (budget 1.50)%s\n", "ratio", wall, cpu,
                wall <= 1.5 ? "" : "  over budget");
    return 0;
}
