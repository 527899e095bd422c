// The LV2 plug-in's window as an LV2 host shows it, on the display the suite
// runs on: instantiated through lv2ui_descriptor on the running instance
// (instance-access), embedded in a window of the host's. What the host's
// ports and the plug-in's values do through it: a state restored while the
// host's ports hold the defaults is written to the ports once the window is
// open, a knob dragged with the mouse is written to its port, and a port the
// host moves moves its knob and is not written back.

#include "Lv2Host.h"

#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would rename its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

using brassling::test::Lv2Host;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 512;
    constexpr uint32_t firstSettingPort = 9;

    // The mix knob's middle on the 700 x 300 face: the fourth column
    // (25 + 132 * 3, 122 wide), the rotary part of the knob (143 down, above
    // its 24-pixel value box).
    constexpr int mixKnobX = 25 + 132 * 3 + 61;
    constexpr int mixKnobY = 143 + 33;

    // The level knob, the fifth column, with its value box.
    constexpr int levelKnobX = 25 + 132 * 4, knobTop = 143, knobWidth = 122, knobHeight = 90;

    struct Writes
    {
        std::map<uint32_t, float> last;
        int count = 0;
    };

    void recordWrite (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* data)
    {
        auto& writes = *static_cast<Writes*> (controller);

        if (format == 0 && size == sizeof (float))
        {
            writes.last[port] = *static_cast<const float*> (data);
            ++writes.count;
        }
    }

    class Lv2Window : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (display, nullptr) << "needs a display: run under xvfb-run";
            ASSERT_EQ (host.error(), "");

            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 700, 300, 0, 0, 0);
            XMapWindow (display, parent);
            XSync (display, False);

            library = ::dlopen ((std::string (BRASSLING_LV2_BUNDLE) + "/libBrassling Guitar.so").c_str(), RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE (library, nullptr) << ::dlerror();
            const auto getDescriptor = reinterpret_cast<LV2UI_DescriptorFunction> (::dlsym (library, "lv2ui_descriptor"));
            ASSERT_NE (getDescriptor, nullptr);
            descriptor = getDescriptor (0);
            ASSERT_NE (descriptor, nullptr);
        }

        void TearDown() override
        {
            if (window != nullptr)
                descriptor->cleanup (window);

            if (library != nullptr)
                ::dlclose (library);

            if (display != nullptr)
            {
                XDestroyWindow (display, parent);
                XCloseDisplay (display);
            }
        }

        void openWindow()
        {
            const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, host.instanceHandle() };
            const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
            const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
            const auto* const* hostFeatures = reinterpret_cast<const LV2_Feature* const*> (host.features());
            const LV2_Feature* features[] = { hostFeatures[0], &instanceAccess, &parentFeature, &idleFeature, nullptr };

            LV2UI_Widget widget = nullptr;
            window = descriptor->instantiate (descriptor, BRASSLING_LV2_URI, BRASSLING_LV2_BUNDLE, recordWrite, &writes, &widget, features);
            ASSERT_NE (window, nullptr);
            idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
            ASSERT_NE (idle, nullptr);

            // As a host does once the window is open: every port's value.
            for (uint32_t i = 0; i < Lv2Host::settingSymbols.size(); ++i)
                tellWindow (firstSettingPort + i);
        }

        void tellWindow (uint32_t port)
        {
            const auto value = host.portValue (Lv2Host::settingSymbols[port - firstSettingPort]);
            descriptor->port_event (window, port, sizeof (float), 0, &value);
        }

        void runBlock()
        {
            const std::vector<float> silence (blockSize);
            std::vector<float> left (blockSize), right (blockSize);
            const float* in[] = { silence.data(), silence.data() };
            float* out[] = { left.data(), right.data() };
            host.run (in, out, blockSize);
        }

        // The host's UI thread for a while: idle calls, as a host makes them.
        void idleFor (std::chrono::milliseconds duration)
        {
            const auto end = std::chrono::steady_clock::now() + duration;

            while (std::chrono::steady_clock::now() < end)
            {
                idle->idle (window);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        }

        // The host takes the window's writes onto its ports, runs a block
        // and tells the window, as hosts do.
        void takeWrites()
        {
            for (const auto& [port, value] : writes.last)
            {
                host.setPort (Lv2Host::settingSymbols[port - firstSettingPort], value);
            }

            runBlock();

            for (const auto& [port, value] : writes.last)
                tellWindow (port);

            writes = {};
        }

        void restoreOldState()
        {
            auto* world = lilv_world_new();
            auto* map = static_cast<LV2_URID_Map*> (reinterpret_cast<const LV2_Feature* const*> (host.features())[0]->data);
            auto* state = lilv_state_new_from_file (world, map, nullptr, BRASSLING_LV2_OLD_STATE);
            ASSERT_NE (state, nullptr);
            LilvInstance instance { static_cast<const LV2_Descriptor*> (host.descriptor()), host.instanceHandle(), nullptr };
            lilv_state_restore (state, &instance, nullptr, nullptr, 0, reinterpret_cast<const LV2_Feature* const*> (host.features()));
            lilv_state_free (state);
            lilv_world_free (world);
        }

        // The level knob's pixels as the display shows them.
        std::vector<unsigned long> levelKnobPixels()
        {
            XSync (display, False);
            std::vector<unsigned long> pixels;
            auto* image = XGetImage (display, parent, levelKnobX, knobTop, knobWidth, knobHeight, AllPlanes, ZPixmap);

            if (image == nullptr)
                return pixels;

            for (int y = 0; y < knobHeight; ++y)
                for (int x = 0; x < knobWidth; ++x)
                    pixels.push_back (XGetPixel (image, x, y));

            XDestroyImage (image);
            return pixels;
        }

        Display* display = XOpenDisplay (nullptr);
        Window parent = 0;
        Lv2Host host { BRASSLING_LV2_BUNDLE, BRASSLING_LV2_URI, sampleRate, blockSize };
        void* library = nullptr;
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle window = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;
        Writes writes;
    };
}

TEST_F (Lv2Window, ARestoredStateIsWrittenToTheHostsPortsAPortMovesItsKnobAKnobDraggedIsWrittenToItsPort)
{
    // A session saved by the 1.0.0 plug-in: the host's ports at the defaults.
    restoreOldState();
    runBlock();
    openWindow();
    idleFor (std::chrono::milliseconds (300));

    const std::map<uint32_t, float> oldStateValues { { 9, 12.0f }, { 10, -60.0f }, { 11, 0.3f }, { 12, 70.0f }, { 13, -10.0f }, { 14, 1.0f } };
    ASSERT_EQ (writes.last.size(), oldStateValues.size());

    for (const auto& [port, value] : oldStateValues)
        EXPECT_FLOAT_EQ (writes.last[port], value) << "port " << port;

    // Once the host holds them, nothing more is written.
    takeWrites();
    idleFor (std::chrono::milliseconds (200));
    EXPECT_EQ (writes.count, 0);

    // The host moves the level (automation): its knob turns, and the window
    // writes nothing back.
    const auto levelBefore = levelKnobPixels();
    ASSERT_FALSE (levelBefore.empty());
    host.setPort ("level", -30.0f);
    runBlock();
    tellWindow (13);
    idleFor (std::chrono::milliseconds (300));
    EXPECT_NE (levelKnobPixels(), levelBefore) << "the level knob did not move with its port";
    EXPECT_EQ (writes.count, 0);

    // The mix knob dragged upwards with the mouse: written to the mix port.
    XTestFakeMotionEvent (display, -1, mixKnobX, mixKnobY, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XFlush (display);
    idleFor (std::chrono::milliseconds (100));

    for (int step = 1; step <= 10; ++step)
    {
        XTestFakeMotionEvent (display, -1, mixKnobX, mixKnobY - 6 * step, CurrentTime);
        XFlush (display);
        idleFor (std::chrono::milliseconds (30));
    }

    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    idleFor (std::chrono::milliseconds (200));

    ASSERT_EQ (writes.last.count (12), 1u) << "the mix knob's drag reached no port";
    EXPECT_GT (writes.last[12], 70.0f);
    EXPECT_EQ (writes.last.size(), 1u) << "only the mix port is written";
}
