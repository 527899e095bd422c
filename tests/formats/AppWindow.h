#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

// Another process's top-level window on the display server, found the way a
// window manager sees it: mapped, and marked with that process's id. Closing
// it sends what a window manager's close button sends.
class AppWindow
{
public:
    AppWindow();
    ~AppWindow();

    bool isDisplayOpen() const;

    // Waits until a viewable top-level window of the process is there.
    bool waitForWindowOf (pid_t pid, std::chrono::milliseconds timeout);

    std::string title() const;
    void requestClose() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    unsigned long window = 0;
};
