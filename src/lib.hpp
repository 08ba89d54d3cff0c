#pragma once
// The launcher's entry point: logging, the application state, then the window and its event loop.
[[noreturn]] void run(int argc, char** argv);
