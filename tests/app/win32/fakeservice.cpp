// A Windows service that does nothing but run until it is told to stop (or two minutes have
// passed): what trapservice_test registers as SNMPTRAP in Wine's Service Control Manager.
#include <windows.h>

namespace {

SERVICE_STATUS_HANDLE Status = nullptr;
HANDLE StopRequested = nullptr;

void Report(DWORD State) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = State;
  status.dwControlsAccepted = State == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  SetServiceStatus(Status, &status);
}

DWORD WINAPI Control(DWORD Code, DWORD, LPVOID, LPVOID) {
  if (Code == SERVICE_CONTROL_STOP) SetEvent(StopRequested);
  return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  Status = RegisterServiceCtrlHandlerExW(L"SNMPTRAP", Control, nullptr);
  if (!Status) return;
  Report(SERVICE_RUNNING);
  WaitForSingleObject(StopRequested, 120'000);
  Report(SERVICE_STOPPED);
}

}  // namespace

int main() {
  StopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SERVICE_TABLE_ENTRYW services[] = {{const_cast<LPWSTR>(L"SNMPTRAP"), ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(services) ? 0 : 1;
}
