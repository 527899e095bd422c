#include "DisplayConnection.h"

// A bare X server with no window manager, as xvfb-run gives, has not yet
// defined the window-manager atoms that the framework's X11 code takes for
// granted when it creates a window (it sets WM_PROTOCOLS unconditionally and
// reads WM_STATE), and the server rejects those requests. Defining them before
// the framework first talks to the server makes such a server behave like a
// desktop. The connection stays open for the whole process so that the server
// does not reset, and forget them, before the framework connects; making it
// also sets failed requests to be ignored before the framework's handlers
// come and go.
namespace
{
    brassling::test::DisplayConnection& keptOpenConnection()
    {
        // Never destroyed: it is closed when the process ends.
        static auto* const connection = new brassling::test::DisplayConnection();
        return *connection;
    }

    const bool windowManagerAtomsDefined = [] {
        if (! keptOpenConnection().isOpen())
            return false;

        keptOpenConnection().defineWindowManagerAtoms();
        return true;
    }();
} // namespace

bool brassling::test::displayIsReachable()
{
    return keptOpenConnection().isOpen();
}
