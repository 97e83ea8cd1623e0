#include "tools/wine-composition/FiguresOnRequest.h"

#include <windows.h>

#include "tools/wine-composition/Controls.h"
#include "tools/wine-composition/ProcessFigures.h"

namespace {

UINT figuresMessage = 0;

// A thread hook like the sync marker's: it sees what the program takes from its queue, inside
// menu loops too, and injects nothing anywhere.
LRESULT CALLBACK OnGetMessage(int code, WPARAM removal, LPARAM message) {
    const MSG* taken = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && figuresMessage != 0 &&
        taken->message == figuresMessage) {
        const ProcessFigures figures = MeasureProcess();
        LogEvent("figures handles %lu private %llu gdi %lu user %lu", figures.handles,
                 figures.privateBytes, figures.gdiObjects, figures.userObjects);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

void InstallFiguresOnRequest() {
    figuresMessage = RegisterWindowMessageW(FiguresRequestMessageName);
    SetWindowsHookExW(WH_GETMESSAGE, OnGetMessage, nullptr, GetCurrentThreadId());
}
