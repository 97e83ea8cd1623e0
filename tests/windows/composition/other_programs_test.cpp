// What other programs may ask of the real quorvel.exe's windows: any program can post a close
// request or a system command to a top-level window, and "taskkill /PID" without /F posts
// WM_CLOSE to each top-level window of the process. The reticle window ignores all of them; a
// close request to the manager window ends the program as "--exit" does. Watched from outside
// (windows, placement, exit code); the stand-in's log shows that each request was taken from
// the program's queue, when a poll ran after it, and the tray icon's removal.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windows/composition/OnScreen.h"
#include "tests/windows/support/WineTest.h"

namespace {

constexpr wchar_t CallLogControl[] = L"QUORVEL_PLATFORM_LOG";
constexpr wchar_t Rainbow[] = L"Quorvel | Rainbow";

// Each case starts with the game in front and the reticle shown over it, and a fresh log of
// the stand-in's events and the program's calls.
template <typename Base>
class OtherPrograms : public Base {
protected:
    void SetUp() override {
        EndAllInstances();
        recording = StartRecording(L"quorvel-other-programs");
        SetCompositionControl(CallLogControl, recording.log.c_str());
        ASSERT_TRUE(StartGameInFront(game));
        instance = StartQuorvelWithStandIn();
        ASSERT_NE(instance.handle, nullptr) << "quorvel.exe did not start";
        ASSERT_TRUE(WaitReticleShown(Rainbow));
        ASSERT_EQ(GetForegroundWindow(), StandInGameWindow()) << "the game is not in front";
    }
    void TearDown() override {
        SetCompositionControl(CallLogControl, nullptr);
        EndInstanceAndGame(instance, game);
        EndAllInstances();
    }

    // Everything posted to the program so far has been handled, and after it a refresh has run
    // to its end.
    bool WaitForNextPoll() const {
        if (!WaitForSync(recording, ManagerWindow())) return false;
        const int looks = CountEvents(recording, "call GetForegroundWindow");
        return WaitUntil(
                   [&] { return CountEvents(recording, "call GetForegroundWindow") > looks; }) &&
               WaitForSync(recording, ManagerWindow());
    }

    Recording recording;
    Process game;
    Process instance;
};

// --- Requests to the reticle window: ignored, the reticle stays shown in place. ---

struct ReticleRequest {
    const char* name;
    UINT message;
    WPARAM command;
    const char* taken;  // the stand-in's line for the request taken from the queue
};

// Without the program's answer, DefWindowProcW would destroy the window, minimise or maximise
// it (which also activates it), or start a move or size loop that captures the mouse.
const ReticleRequest ReticleRequestRows[] = {
    {"Close", WM_CLOSE, 0, "taken WM_CLOSE Quorvel.Reticle"},
    {"SystemClose", WM_SYSCOMMAND, SC_CLOSE, "taken WM_SYSCOMMAND 0xF060 Quorvel.Reticle"},
    {"Minimize", WM_SYSCOMMAND, SC_MINIMIZE, "taken WM_SYSCOMMAND 0xF020 Quorvel.Reticle"},
    {"Maximize", WM_SYSCOMMAND, SC_MAXIMIZE, "taken WM_SYSCOMMAND 0xF030 Quorvel.Reticle"},
    {"Move", WM_SYSCOMMAND, SC_MOVE, "taken WM_SYSCOMMAND 0xF010 Quorvel.Reticle"},
    {"Size", WM_SYSCOMMAND, SC_SIZE, "taken WM_SYSCOMMAND 0xF000 Quorvel.Reticle"},
};

class RequestToTheReticle : public OtherPrograms<testing::TestWithParam<ReticleRequest>> {};

TEST_P(RequestToTheReticle, IsIgnoredAndTheReticleStaysInPlace) {
    const ReticleRequest& request = GetParam();
    HWND reticle = ReticleWindow();
    RECT before = {};
    ASSERT_TRUE(GetWindowRect(reticle, &before));
    ASSERT_FALSE(IsIconic(reticle));
    ASSERT_FALSE(IsZoomed(reticle));
    const DWORD thread = GetWindowThreadProcessId(reticle, nullptr);

    ASSERT_TRUE(PostMessageW(reticle, request.message, request.command, 0));
    ASSERT_TRUE(WaitForNextPoll()) << "no refresh ran after the request";
    EXPECT_EQ(CountEvents(recording, request.taken), 1) << "the request never reached the window";

    ASSERT_TRUE(IsWindow(reticle)) << "the reticle window was destroyed";
    EXPECT_EQ(ReticleWindow(), reticle);
    EXPECT_TRUE(IsWindowVisible(reticle));
    EXPECT_FALSE(IsIconic(reticle)) << "minimised";
    EXPECT_FALSE(IsZoomed(reticle)) << "maximised";
    RECT after = {};
    EXPECT_TRUE(GetWindowRect(reticle, &after));
    EXPECT_TRUE(EqualRect(&before, &after))
        << "moved from (" << before.left << ", " << before.top << ", " << before.right << ", "
        << before.bottom << ") to (" << after.left << ", " << after.top << ", " << after.right
        << ", " << after.bottom << ")";
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(GetGUIThreadInfo(thread, &gui));
    EXPECT_EQ(gui.flags & GUI_INMOVESIZE, 0u) << "in a move or size loop";
    EXPECT_EQ(gui.hwndCapture, nullptr) << "the mouse is captured";
    EXPECT_EQ(GetForegroundWindow(), StandInGameWindow()) << "the game lost the foreground";
    EXPECT_EQ(WindowTitle(reticle), Rainbow);
    EXPECT_FALSE(HasExited(instance));
}

INSTANTIATE_TEST_SUITE_P(Rows, RequestToTheReticle, testing::ValuesIn(ReticleRequestRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Close requests that end the program: exit code 0, no window left, no tray icon. ---

void PostCloseToManagerWindow(const Process&) {
    ASSERT_TRUE(PostMessageW(ManagerWindow(), WM_CLOSE, 0, 0));
}

// Wine's taskkill, like Windows', posts WM_CLOSE to every top-level window of the process.
void RunTaskkill(const Process& instance) {
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    Process taskkill = StartProcess(std::wstring(system) + L"\\taskkill.exe",
                                    L"/PID " + std::to_wstring(instance.id));
    ASSERT_NE(taskkill.handle, nullptr);
    EXPECT_EQ(WaitForExitCode(taskkill), 0);
}

struct CloseRequest {
    const char* name;
    void (*send)(const Process& instance);
    std::vector<const char*> taken;  // the requests the program took from its queue
};

const CloseRequest CloseRequestRows[] = {
    {"ToTheManagerWindow", PostCloseToManagerWindow, {"taken WM_CLOSE Quorvel.Manager"}},
    {"FromTaskkill",
     RunTaskkill,
     {"taken WM_CLOSE Quorvel.Manager", "taken WM_CLOSE Quorvel.Reticle"}},
};

class CloseRequestToTheProgram : public OtherPrograms<testing::TestWithParam<CloseRequest>> {};

TEST_P(CloseRequestToTheProgram, EndsItWith0AndLeavesNothing) {
    const CloseRequest& request = GetParam();
    request.send(instance);
    EXPECT_EQ(WaitForExitCode(instance), 0);
    for (const char* taken : request.taken) EXPECT_EQ(CountEvents(recording, taken), 1) << taken;
    EXPECT_TRUE(TopLevelWindowsOfClass(L"Quorvel.Manager").empty());
    EXPECT_TRUE(TopLevelWindowsOfClass(L"Quorvel.Reticle").empty());
    EXPECT_EQ(CountEvents(recording, "call Shell_NotifyIconW 2 "), 1) << "the tray icon stayed";
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseRequestToTheProgram, testing::ValuesIn(CloseRequestRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
