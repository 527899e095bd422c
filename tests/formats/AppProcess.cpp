/*
 * Forks and executes one child, then follows it by polling waitpid until its status can be
 * collected. That status is stored once in ending, and from then on nothing here signals or waits
 * on the process id, since the system may give a reaped id to another process. Call start first:
 * until it succeeds the id is not positive, and the other methods leave the system alone.
 */
#include "AppProcess.h"

#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace brassling::test
{
    AppProcess::AppProcess (std::string executable, std::string homeFolder)
        : executablePath (std::move (executable)), home (std::move (homeFolder)) {}

    AppProcess::~AppProcess()
    {
        if (childPid > 0 && ! ending)
        {
            ::kill (childPid, SIGKILL);
            ::waitpid (childPid, nullptr, 0);
        }
    }

    bool AppProcess::start()
    {
        // Everything the child needs is built before fork: after it, only
        // async-signal-safe calls are allowed until exec.
        std::vector<std::string> environment { "HOME=" + home };

        for (auto** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp (*variable, "HOME=", 5) != 0)
                environment.emplace_back (*variable);

        std::vector<char*> envp;

        // These pointers go into the strings' own storage, so environment must not change from
        // here until execve.
        for (auto& entry : environment)
            envp.push_back (entry.data());

        envp.push_back (nullptr);

        char* const argv[] = { executablePath.data(), nullptr };
        const auto parent = ::getpid();

        childPid = ::fork();

        if (childPid == 0)
        {
            // Goes down with the test program, even if that crashes.
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);

            // If the parent died before prctl took effect, no death signal will come; the changed
            // parent id shows it.
            if (::getppid() != parent)
                ::_exit (127);

            ::execve (argv[0], argv, envp.data());
            ::_exit (127);
        }

        // True means that the fork worked, not the exec: a wrong path shows up later as exit code
        // 127.
        return childPid > 0;
    }

    // With WNOHANG, waitpid gives 0 while the child runs, which counts as not reaped. An exit (3)
    // is stored as true, 3, 0; a SIGKILL as false, -1, 9.
    bool AppProcess::reap (int options)
    {
        if (ending)
            return true;

        int status = 0;

        if (::waitpid (childPid, &status, options) != childPid)
            return false;

        Ending result;
        result.exited = WIFEXITED (status);
        result.exitCode = result.exited ? WEXITSTATUS (status) : -1;
        result.signalNumber = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        ending = result;
        return true;
    }

    bool AppProcess::isRunning()
    {
        return childPid > 0 && ! reap (WNOHANG);
    }

    void AppProcess::sendSignal (int signalNumber) const
    {
        if (childPid > 0 && ! ending)
            ::kill (childPid, signalNumber);
    }

    std::optional<AppProcess::Ending> AppProcess::waitForExit (std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;

        while (isRunning())
        {
            // Checked after isRunning, so even a zero timeout looks at the process once.
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return ending;
    }
}
