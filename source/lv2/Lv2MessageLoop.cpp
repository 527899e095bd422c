// The framework's own message-thread helpers for plug-ins live in headers
// that need its X11 declarations on Linux.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "Lv2MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE 8 moved the helpers from the client's utility folder into its detail
// folder and namespace; they are the same classes.
#if JUCE_MAJOR_VERSION >= 8
#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>
namespace brassling::lv2::pluginClient
{
    using juce::detail::HostDrivenEventLoop;
    using juce::detail::MessageThread;
}
#else
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
namespace brassling::lv2::pluginClient
{
    using juce::HostDrivenEventLoop;
    using juce::MessageThread;
}
#endif

namespace brassling::lv2
{
#if JUCE_LINUX || JUCE_BSD
    struct PluginMessageLoop::Parts
    {
        juce::ScopedJuceInitialiser_GUI framework;
        juce::SharedResourcePointer<pluginClient::MessageThread> messageThread;
    };

    struct WindowMessageLoop::Parts
    {
        juce::SharedResourcePointer<pluginClient::HostDrivenEventLoop> hostDriven;
    };

    void WindowMessageLoop::dispatchPending() { parts->hostDriven->processPendingEvents(); }
#else
    struct PluginMessageLoop::Parts
    {
        juce::ScopedJuceInitialiser_GUI framework;
    };

    struct WindowMessageLoop::Parts
    {
    };

    void WindowMessageLoop::dispatchPending() {}
#endif

    PluginMessageLoop::PluginMessageLoop() : parts (std::make_unique<Parts>()) {}
    PluginMessageLoop::~PluginMessageLoop() = default;

    WindowMessageLoop::WindowMessageLoop() : parts (std::make_unique<Parts>()) {}
    WindowMessageLoop::~WindowMessageLoop() = default;
}
