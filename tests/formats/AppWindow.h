#pragma once

#include "DisplayConnection.h"

#include <chrono>
#include <string>
#include <sys/types.h>

namespace brassling::test
{

    // Another process's top-level window on the display server, found the way a
    // window manager sees it: mapped, and marked with that process's id. Closing
    // it sends what a window manager's close button sends.
    class AppWindow
    {
    public:
        AppWindow();

        bool isDisplayOpen() const;

        // Waits until a viewable top-level window of the process is there.
        bool waitForWindowOf (pid_t pid, std::chrono::milliseconds timeout);

        std::string title() const;
        void requestClose() const;

    private:
        using WindowId = brassling::test::DisplayConnection::WindowId;

        bool belongsTo (WindowId candidate, pid_t pid) const;
        WindowId findViewableTopLevel (pid_t pid) const;

        brassling::test::DisplayConnection server;
        WindowId window = 0;
    };
} // namespace brassling::test
