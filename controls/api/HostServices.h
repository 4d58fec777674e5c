#pragma once

// A control library links its own copy of the platform library, and with it
// its own user-interface seam and its own folder settings. Left alone it
// would show its messages through a silent interface and look for files in
// folders of its own choosing; so the host hands over its services when it
// loads the library, and the library makes them its own.

#include "platform/ui/UserInterface.h"

#include <QString>

namespace kv::controls {

struct HostServices {
    // The host's ui::current(). Asked again for every message and question,
    // so the library follows whichever interface the host has installed.
    ui::UserInterface &(*userInterface)() = nullptr;
    QString programFolder; // where the shipped resources are
    QString dataFolder;    // where the database and the writable files are

    // The services of the program that calls this.
    static HostServices ofThisProgram();
};

// Called inside a control library, by its factory's initialise(): from now on
// the library's ui::current() talks through the host's interface, and its
// AppPaths answers with the host's folders.
void adoptHostServices(const HostServices &services);

} // namespace kv::controls
