#pragma once

#include <memory>

// The framework's message loop in a plug-in that a host loads: on Linux the
// host has no loop the framework can use, so each plug-in instance keeps a
// shared message thread of the framework's running, and while the plug-in's
// window is open the host's UI thread drives the loop instead, through the
// window's idle calls. Elsewhere the host's main loop is the framework's.
namespace brassling::lv2
{
    // Held by every plug-in instance: the framework initialised, and its
    // message thread running while no window drives the loop.
    class PluginMessageLoop
    {
    public:
        PluginMessageLoop();
        ~PluginMessageLoop();

        PluginMessageLoop (const PluginMessageLoop&) = delete;
        PluginMessageLoop& operator= (const PluginMessageLoop&) = delete;

    private:
        struct Parts;
        std::unique_ptr<Parts> parts;
    };

    // Held by the window while it is open: the calling thread, the host's UI
    // thread, becomes the framework's message thread.
    class WindowMessageLoop
    {
    public:
        WindowMessageLoop();
        ~WindowMessageLoop();

        WindowMessageLoop (const WindowMessageLoop&) = delete;
        WindowMessageLoop& operator= (const WindowMessageLoop&) = delete;

        // Delivers the messages waiting, on the calling thread.
        void dispatchPending();

    private:
        struct Parts;
        std::unique_ptr<Parts> parts;
    };
}
