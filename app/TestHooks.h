// Hooks through which a test drives the program as a child process. They
// are active only when VYDL_TEST=1, and do nothing a user could not do with
// the mouse:
//   - every modal dialog shown is reported on standard output, one line each:
//     "vydl-test: dialog <number>" for the system's dialogs,
//     "vydl-test: message <text>" for message boxes (text in UTF-8);
//   - VYDL_TEST_CLICKS="<dialog>:<button>,..." presses the button in the
//     first dialog of that number shown, once per entry, after reporting
//     "vydl-test: pressed <dialog> <button>";
//   - VYDL_TEST_COMMAND=<command> runs that application command once
//     start-up is over;
//   - VYDL_TEST_MENU=<dialog> presses the context-menu key (Shift+F10) on the
//     first list or tree of the first dialog of that number shown, or with 0
//     on the template box's page once start-up is over; every popup menu
//     shown is reported as "vydl-test: menu".
#pragma once

class CVyWxAppWindows;

namespace vydl_test {

bool Active();
void InstallHooks();
void RemoveHooks();
void RunStartCommand(CVyWxAppWindows& windows);

}  // namespace vydl_test
