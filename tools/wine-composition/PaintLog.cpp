#include "tools/wine-composition/PaintLog.h"

#include <windows.h>

#include "tools/wine-composition/Controls.h"

namespace {

// A thread hook like the sync marker's: WM_PAINT is never posted, so only the retrieval shows it.
LRESULT CALLBACK OnGetMessage(int code, WPARAM removal, LPARAM message) {
    const MSG* taken = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && taken->message == WM_PAINT) {
        char name[64] = "(none)";
        GetClassNameA(taken->hwnd, name, sizeof name);
        LogEvent("paint %s", name);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

void InstallPaintLog() {
    SetWindowsHookExW(WH_GETMESSAGE, OnGetMessage, nullptr, GetCurrentThreadId());
}
