#pragma once
// The running shells a prompt change has to reach. The tab registry implements this; ShellSetup only
// walks the list, signals shells, asks for restarts and tells the focused tab, so it needs nothing else
// of a tab. Main thread
// only.
#include <QList>

class SessionContext;

class ShellSessions {
public:
    // One tab's shell.
    class Session {
    public:
        virtual ~Session() = default;

        // The tab's model: shell pid, running command, directory and toast.
        virtual SessionContext& model() = 0;
        // False once the tab's terminal view is gone.
        virtual bool hasView() const = 0;
        // The shell's integration has reported that its SIGUSR1 handler is in place.
        virtual bool promptHandlerReady() const = 0;
        // The tab runs a command it was started with instead of the login shell; a prompt change never
        // restarts it.
        virtual bool runsOwnCommand() const { return false; }
        // A prompt-change restart waits for the running command; the bridge performs it at the next
        // prompt start.
        virtual bool pendingPromptRestart() const = 0;
        virtual void setPendingPromptRestart(bool pending) = 0;
        // Restarts the shell in the same view; does nothing while no shell was ever launched.
        virtual void restartShell() = 0;
        // The jobs the shell holds (running in the background or stopped): a restart would end them.
        virtual int backgroundJobs() const = 0;
        // Asks the user whether a shell holding `jobs` jobs may be restarted; true: go ahead.
        virtual bool confirmRestart(int jobs) = 0;

    protected:
        Session() = default;
        Session(const Session&) = default;
        Session& operator=(const Session&) = default;
    };

    virtual ~ShellSessions() = default;

    // Every registered session, in registry order.
    virtual QList<Session*> all() const = 0;
    // The focused tab's model, where a prompt change's toast goes; none: nobody is told.
    virtual SessionContext* focused() const = 0;

protected:
    ShellSessions() = default;
    ShellSessions(const ShellSessions&) = default;
    ShellSessions& operator=(const ShellSessions&) = default;
};
