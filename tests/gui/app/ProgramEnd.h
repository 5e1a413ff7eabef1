#pragma once

#include "app/Haltron.h"
#include "core/Timer.h"

#include <memory>

// Ends a program started in-process as the exit button would, on virtual time,
// and lets go of it; nothing when none runs.
inline void endProgram(std::unique_ptr<app::Haltron> &haltron, core::VirtualTime &time)
{
    if (!haltron) return;
    haltron->program().quit();
    time.advance(1000);
    haltron->program().finalize();
    haltron.reset();
}
