#pragma once
// The game as the run entry sees it: the host client plus its start, end and exit.
#include "engine/app/host_client.h"

namespace vesk::app {

class Game : public host::Client {
public:
    // Once, after the window exists; false ends the run with exit code 1.
    virtual bool Init() = 0;
    // Once, after the loop, only when Init returned true.
    virtual void Shutdown() = 0;
    // Once, after Init; true skips the shell's loop.
    virtual bool RunsOwnLoop() = 0;
    // Once, after the loop: whether the program should start itself again.
    virtual bool RestartWanted() = 0;
    // Once, after the loop and before Shutdown: the process exit code.
    virtual int ExitCode() = 0;
};

}  // namespace vesk::app
