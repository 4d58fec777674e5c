#pragma once

namespace kv::mainwindow {

// The builder's module state before its main window loads: the picture-format
// names, and an empty database path so the opening looks beside the program.
void PrepareBuilderState();

} // namespace kv::mainwindow
