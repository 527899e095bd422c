#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The standalone app run as a child process with a home folder of its own,
// so that its settings never touch the user's. Whatever happens in a test,
// the process does not outlive this object, nor the test program.
namespace brassling::test
{
    class AppProcess
    {
    public:
        AppProcess (std::string executable, std::string homeFolder);
        ~AppProcess();

        AppProcess (const AppProcess&) = delete;
        AppProcess& operator= (const AppProcess&) = delete;

        bool start();
        pid_t pid() const { return childPid; }
        bool isRunning();

        void sendSignal (int signalNumber) const;

        // How the process ended: an exit code, or the signal that ended it.
        struct Ending
        {
            bool exited = false;
            int exitCode = -1;
            int signalNumber = 0;
        };

        // Empty if it is still running when the time is up.
        std::optional<Ending> waitForExit (std::chrono::milliseconds timeout);

    private:
        std::string executablePath;
        std::string home;
        pid_t childPid = -1;
        std::optional<Ending> ending;

        bool reap (int options);
    };
}
