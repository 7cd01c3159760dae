#include "app/system/trapservice.h"

#include <windows.h>

namespace {

// A handle of the Service Control Manager, closed when it goes.
struct TServiceHandle {
  SC_HANDLE Handle;
  ~TServiceHandle() {
    if (Handle) CloseServiceHandle(Handle);
  }
};

}  // namespace

bool SnmpTrapServiceRunning() {
  // Asking for the state only needs the rights every user has.
  const TServiceHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
  if (!manager.Handle) return false;
  const TServiceHandle service{OpenServiceW(manager.Handle, L"SNMPTRAP", SERVICE_QUERY_STATUS)};
  if (!service.Handle) return false;
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service.Handle, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                            &needed))
    return false;
  return status.dwCurrentState == SERVICE_RUNNING || status.dwCurrentState == SERVICE_START_PENDING;
}
