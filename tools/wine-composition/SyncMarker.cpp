#include "tools/wine-composition/SyncMarker.h"

#include <windows.h>

#include "tools/wine-composition/Controls.h"

namespace {

UINT syncMessage = 0;

void LogRequest(const MSG& taken) {
    wchar_t className[256] = {};
    GetClassNameW(taken.hwnd, className, 256);
    char narrow[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, className, -1, narrow, sizeof narrow, nullptr, nullptr);
    if (taken.message == WM_CLOSE)
        LogEvent("taken WM_CLOSE %s", narrow);
    else
        LogEvent("taken WM_SYSCOMMAND 0x%llX %s", static_cast<unsigned long long>(taken.wParam),
                 narrow);
}

// A thread hook, so nothing is injected anywhere: it sees what GetMessageW and PeekMessageW
// with PM_REMOVE hand to the program, the modal loops of menus included.
LRESULT CALLBACK OnGetMessage(int code, WPARAM removal, LPARAM message) {
    const MSG* taken = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE) {
        if (syncMessage != 0 && taken->message == syncMessage)
            LogEvent("sync %llu", static_cast<unsigned long long>(taken->wParam));
        else if (taken->message == WM_CLOSE || taken->message == WM_SYSCOMMAND)
            LogRequest(*taken);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

void InstallSyncMarker() {
    syncMessage = RegisterWindowMessageW(SyncMarkerMessageName);
    SetWindowsHookExW(WH_GETMESSAGE, OnGetMessage, nullptr, GetCurrentThreadId());
}
