// The standalone app's start on Linux.
//
// The framework opens X11 (libX11.so.6 and libXext.so.6, loaded by name at run
// time) and the display only when the first window is made, and has no way on
// when either is missing: the app would crash before showing anything. So the
// app opens them here first, the way the framework will, and without them says
// what it needs and exits with status 1.

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
    constexpr int missingDisplayStatus = 1;

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);

    bool libraryLoads (const char* name)
    {
        if (dlopen (name, RTLD_NOW | RTLD_LOCAL) != nullptr)
            return true;

        std::fprintf (stderr,
                      "Brassling Guitar: cannot load %s (%s).\n"
                      "The app draws its window through X11: install the X11 client libraries "
                      "(on Debian: libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2).\n",
                      name,
                      dlerror());
        return false;
    }

    template <typename Function>
    Function symbolOf (void* library, const char* name)
    {
        return reinterpret_cast<Function> (dlsym (library, name));
    }

    // Without DISPLAY the framework would try ":0.0", which may be somebody
    // else's screen or nothing at all; the app asks for a display it is given.
    bool displayOpens()
    {
        const char* name = std::getenv ("DISPLAY");

        if (name == nullptr || *name == '\0')
        {
            std::fprintf (stderr,
                          "Brassling Guitar: no display (DISPLAY is not set).\n"
                          "The app needs a graphical desktop session; to process audio files "
                          "without one, use brassling-render.\n");
            return false;
        }

        void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        auto openDisplay = symbolOf<OpenDisplay> (x11, "XOpenDisplay");
        auto closeDisplay = symbolOf<CloseDisplay> (x11, "XCloseDisplay");

        if (openDisplay == nullptr || closeDisplay == nullptr)
        {
            std::fprintf (stderr, "Brassling Guitar: libX11.so.6 has no XOpenDisplay.\n");
            return false;
        }

        void* display = openDisplay (name);

        if (display == nullptr)
        {
            std::fprintf (stderr,
                          "Brassling Guitar: cannot open the display \"%s\".\n"
                          "The app needs a graphical desktop session; to process audio files "
                          "without one, use brassling-render.\n",
                          name);
            return false;
        }

        closeDisplay (display);
        return true;
    }
} // namespace

int main (int argc, char* argv[])
{
    if (! libraryLoads ("libX11.so.6") || ! libraryLoads ("libXext.so.6") || ! displayOpens())
        return missingDisplayStatus;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
