// Logs each WM_PAINT the program takes from its queue ("paint <window class>"): the paints a
// device loss asks for, and whether a window keeps asking.
#pragma once

// Watches the calling thread's message retrieval; called once, on the program's main thread.
void InstallPaintLog();
