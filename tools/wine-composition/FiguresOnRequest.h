// Lets a test sample the process's figures while the program runs, without a rebuild.
#pragma once

// This registered message, posted to any window of the program's main thread, makes the event
// log get the line "figures handles H private P gdi G user U" (tools/wine-composition/
// ProcessFigures.h) when the program takes it from its queue. The program itself passes the
// message on to DefWindowProcW.
constexpr wchar_t FiguresRequestMessageName[] = L"Quorvel.StandIn.Figures";

// Watches the calling thread's message retrieval; called once, on the program's main thread.
void InstallFiguresOnRequest();
