#include <windows.h>
#include <dcomp.h>
#include <dxgi.h>

#include "app/AppState.h"
#include "app/Ids.h"
#include "overlay/Overlay.h"

// Called when the reticle window is asked to paint, which happens when it is shown or sized and
// when the device behind its content was lost; never from the steady poll.
void CheckGraphicsDevice() {
    if (AppState.compDevice == nullptr || AppState.graphicsStatus < 0) return;
    BOOL valid = TRUE;
    if (FAILED(AppState.compDevice->CheckDeviceState(&valid)) || valid) return;
    AppState.graphicsStatus = DXGI_ERROR_DEVICE_REMOVED;
    AppState.retryAfterTick = GetTickCount64() + GraphicsRetryDelayMs;
    // The one routine that places the reticle hides it now and names the failure in the tray.
    RefreshOverlay(true, false);
}
