// Start-up beside a bare window: the time from starting a program to its first mapped
// top-level window, for two programs started in turn on the X display named by DISPLAY (a
// display with no window manager, so that the map is the program's own and nothing frames
// it). The two alternate, each round in the other order; medians, and the first's over the
// second's. Run by hand (bench/start_bench.sh starts the display and names the programs):
//   start_bench ROUNDS NAME -- PROGRAM [ARG...] -- BARE [ARG...]
// Each program is ended (SIGKILL, to it alone: what it started for the system, such as Wine's
// desktop process, stays for the next) once its window is mapped, and the next one starts only
// after it has gone. Each starts once untimed first, so that no timed start fills the caches.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMostWait = std::chrono::seconds(20);

// Milliseconds from fork to the first MapNotify of a window the program made itself (not an
// override-redirect one: menus and tooltips are no start), or none when none came in time.
std::optional<double> TimeToFirstMap(xcb_connection_t* c, const std::vector<char*>& argv) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    std::optional<double> ms;
    const int fd = xcb_get_file_descriptor(c);
    while (!ms && Clock::now() - start < kMostWait) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect && !ms)
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            free(event);
        }
        if (ms || xcb_connection_has_error(c)) break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return std::nullopt;  // ended without a window
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval step{0, 500};
        select(fd + 1, &read, nullptr, nullptr, &step);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Print(const char* what, const std::vector<double>& v) {
    std::printf("  %-8s median %7.1f ms, min %7.1f, max %7.1f (", what, Median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    for (std::size_t i = 0; i < v.size(); ++i) std::printf("%s%.1f", i ? " " : "", v[i]);
    std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::vector<char*>> commands;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--")) {
            commands.emplace_back();
            continue;
        }
        if (!commands.empty()) commands.back().push_back(argv[i]);
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
    if (rounds < 1 || commands.size() != 2 || commands[0].empty() || commands[1].empty()) {
        std::fprintf(stderr, "usage: start_bench ROUNDS NAME -- PROGRAM [ARG...] -- BARE [ARG...]\n");
        return 2;
    }
    for (auto& command : commands) command.push_back(nullptr);

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "start_bench: no X display (DISPLAY)\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    for (const auto& command : commands)
        if (!TimeToFirstMap(c, command)) {
            std::fprintf(stderr, "start_bench: %s mapped no window\n", command[0]);
            return 1;
        }
    std::vector<double> times[2];
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;  // each round in the other order
            const auto ms = TimeToFirstMap(c, commands[which]);
            if (!ms) {
                std::fprintf(stderr, "start_bench: %s mapped no window\n", commands[which][0]);
                return 1;
            }
            times[which].push_back(*ms);
            // Its windows gone and its memory given back before the next start.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) free(event);
        }
    }
    std::printf("%s: start to the first mapped window, %d rounds interleaved\n", argv[2], rounds);
    Print("program", times[0]);
    Print("bare", times[1]);
    std::printf("  ratio of medians %.2f\n", Median(times[0]) / Median(times[1]));
    xcb_disconnect(c);
    return 0;
}
