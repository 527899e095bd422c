#include "AppWindow.h"

#include <thread>

namespace brassling::test
{

    AppWindow::AppWindow()
    {
        // The framework only looks up the window-manager atoms that already exist
        // when the app starts, so on a bare display they have to be there before
        // it, or it never hears the close.
        if (server.isOpen())
            server.defineWindowManagerAtoms();
    }

    bool AppWindow::isDisplayOpen() const { return server.isOpen(); }

    bool AppWindow::belongsTo (WindowId candidate, pid_t pid) const
    {
        const auto value = server.property (candidate, "_NET_WM_PID", "CARDINAL");

        if (value.size() < sizeof (long))
            return false;

        long owner = 0;
        value.copy (reinterpret_cast<char*> (&owner), sizeof (long));
        return owner == static_cast<long> (pid);
    }

    AppWindow::WindowId AppWindow::findViewableTopLevel (pid_t pid) const
    {
        server.sync();

        for (auto candidate : server.childrenOf (server.rootWindow()))
        {
            const auto state = server.stateOf (candidate);

            if (state && state->viewable && belongsTo (candidate, pid))
                return candidate;
        }

        return 0;
    }

    bool AppWindow::waitForWindowOf (pid_t pid, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;

        while ((window = findViewableTopLevel (pid)) == 0)
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return true;
    }

    std::string AppWindow::title() const
    {
        // The framework writes the title as UTF-8 into WM_NAME.
        return server.property (window, "WM_NAME", "UTF8_STRING");
    }

    void AppWindow::requestClose() const
    {
        server.sendProtocolMessage (window, "WM_DELETE_WINDOW");
    }
} // namespace brassling::test
