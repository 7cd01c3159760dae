// SnmpTrapServiceRunning against Wine's real Service Control Manager: a service named SNMPTRAP
// (fakeservice.exe, which only runs until stopped) registered in the prefix, started and stopped.
// The service is removed at the end, and one left by an earlier failed run at the start; a
// service of that name that is not this test's is left alone and fails the test.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/system/trapservice.h"

namespace {

const wchar_t* const kName = L"SNMPTRAP";

class TServiceHandle {
 public:
  explicit TServiceHandle(SC_HANDLE Handle) : FHandle(Handle) {}
  ~TServiceHandle() {
    if (FHandle) CloseServiceHandle(FHandle);
  }
  TServiceHandle(const TServiceHandle&) = delete;
  TServiceHandle& operator=(const TServiceHandle&) = delete;
  SC_HANDLE get() const { return FHandle; }

 private:
  SC_HANDLE FHandle;
};

std::wstring FakeServicePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetFullPathNameW(DOVRANE_FAKE_SERVICE, MAX_PATH, path, nullptr);
  return std::wstring(path, length);
}

DWORD State(SC_HANDLE Service) {
  SERVICE_STATUS status{};
  return QueryServiceStatus(Service, &status) ? status.dwCurrentState : 0;
}

// Polls the service's state until it is Wanted; false after 30 seconds.
bool WaitForState(SC_HANDLE Service, DWORD Wanted) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (State(Service) != Wanted) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Stops and deletes this test's service, if it is there.
void RemoveOwnService(SC_HANDLE Manager, const std::wstring& Path) {
  const TServiceHandle service(OpenServiceW(Manager, kName, SERVICE_ALL_ACCESS));
  if (!service.get()) return;
  alignas(QUERY_SERVICE_CONFIGW) BYTE buffer[8192];
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer);
  DWORD needed = 0;
  ASSERT_TRUE(QueryServiceConfigW(service.get(), config, sizeof buffer, &needed));
  ASSERT_EQ(std::wstring(config->lpBinaryPathName), L"\"" + Path + L"\"")
      << "a service SNMPTRAP of another program is registered: this test does not touch it";
  SERVICE_STATUS status{};
  if (State(service.get()) != SERVICE_STOPPED) {
    ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    ASSERT_TRUE(WaitForState(service.get(), SERVICE_STOPPED));
  }
  ASSERT_TRUE(DeleteService(service.get()));
}

TEST(SnmpTrapService, RunningOnlyWhileTheServiceRuns) {
  const TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  ASSERT_TRUE(manager.get()) << GetLastError();
  const std::wstring path = FakeServicePath();
  ASSERT_NO_FATAL_FAILURE(RemoveOwnService(manager.get(), path));
  EXPECT_FALSE(SnmpTrapServiceRunning()) << "no service of the name";

  {
    const std::wstring command = L"\"" + path + L"\"";
    const TServiceHandle service(CreateServiceW(manager.get(), kName, L"SNMP Trap", SERVICE_ALL_ACCESS,
                                                SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                                command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(service.get()) << GetLastError();
    EXPECT_FALSE(SnmpTrapServiceRunning()) << "registered, stopped";

    ASSERT_TRUE(StartServiceW(service.get(), 0, nullptr)) << GetLastError();
    ASSERT_TRUE(WaitForState(service.get(), SERVICE_RUNNING));
    EXPECT_TRUE(SnmpTrapServiceRunning()) << "running";

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
    ASSERT_TRUE(WaitForState(service.get(), SERVICE_STOPPED));
    EXPECT_FALSE(SnmpTrapServiceRunning()) << "stopped again";
  }
  RemoveOwnService(manager.get(), path);
}

}  // namespace
