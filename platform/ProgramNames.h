#pragma once

// The file names of the suite's programs and libraries, and the programmatic
// identifiers of the controls its libraries make. A program that starts,
// packs, installs or loads another one takes the name from here, so the
// builder, the distributable build, the setup kit and the uninstaller agree.

#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

namespace kv::programs {

// Programs: no ending, as on Linux.
inline constexpr QLatin1StringView Builder{"KestovarBuilder"};
inline constexpr QLatin1StringView Viewer{"KestovarViewer"};
inline constexpr QLatin1StringView ScreenSaver{"Panoscreen"};
inline constexpr QLatin1StringView Uninstaller{"uninstall"};
inline constexpr QLatin1StringView Setup{"setup"};
inline constexpr QLatin1StringView CabinetMaker{"makecab"};

// Control libraries, loaded from the program's own folder.
inline constexpr QLatin1StringView MediaPlayerLibrary{"libKVOPlay.so"};
inline constexpr QLatin1StringView ItemViewLibrary{"libKVOItem.so"};
// The setup program's window part, loaded from its own folder to show it.
inline constexpr QLatin1StringView SetupWindowLibrary{"libKVSetupWindow.so"};

// The Debian package a system install of the suite comes from; the
// uninstaller asks the package tools about it and removes it by this name.
inline constexpr QLatin1StringView SuitePackage{"kestovar"};

// Every program and library file of the suite, as they lie in its folder.
inline QStringList suiteProgramsAndLibraries()
{
    return {Builder,      Viewer,           ScreenSaver,        Uninstaller,       Setup,
            CabinetMaker, MediaPlayerLibrary, ItemViewLibrary, SetupWindowLibrary};
}

// The controls, by the identifiers hosts create them with.
inline constexpr QLatin1StringView MediaPlayerControl{"KVOMedia.KVOPlayer"};
inline constexpr QLatin1StringView ItemViewControl{"KVOItem.ItemView"};

// Which library makes which control.
inline QHash<QString, QString> controlLibraries()
{
    return {
        {MediaPlayerControl, MediaPlayerLibrary},
        {ItemViewControl, ItemViewLibrary},
    };
}

} // namespace kv::programs
