/*
 * Starts a program inside a job object and follows it through its process handle. The constructor
 * makes the job and the pipes, creates the program suspended, puts it in the job, and only then
 * lets it run and writes its input. Poll collects error text and checks for the end without
 * waiting, while Kill ends the whole job. Poll sets FEnded when it sees the end, after which Kill
 * does nothing.
 */
#include "app/system/childprogram.h"

#include <windows.h>

#include <cwchar>
#include <stdexcept>

#include "app/system/systemerror.h"
#include "app/system/windowshandle.h"

namespace {

constexpr size_t MaxErrorTail = 4096;

// The reason is the thread's last error at the time of this call, so a system call made in between
// can replace it.
[[noreturn]] void Fail(const std::string& What) {
  throw std::runtime_error(What + ": " + SystemErrorText(static_cast<int>(GetLastError())));
}

std::wstring Wide(const std::string& Text) {
  // MultiByteToWideChar fails on a length of 0, so empty text is answered here. Otherwise the
  // first call measures and the second fills; the length is given, so no terminator is counted.
  if (Text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), wide.data(), n);
  return wide;
}

// One argument as the C runtime's parser (CommandLineToArgvW) reads it back: quoted when it holds
// a blank or a quote or is empty, with the backslashes before a quote doubled.
void AppendArgument(std::wstring& Line, const std::wstring& Argument) {
  if (!Line.empty()) Line += L' ';
  if (!Argument.empty() && Argument.find_first_of(L" \t\"") == std::wstring::npos) {
    Line += Argument;
    return;
  }
  Line += L'"';
  // Backslashes are held back until the next character shows what they mean: before a quote, n
  // become 2n+1, the last one escaping the quote; before anything else they stay n. So a"b is
  // written as "a\"b".
  size_t backslashes = 0;
  for (const wchar_t c : Argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    Line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    Line += c;
  }
  Line.append(2 * backslashes, L'\\');
  Line += L'"';
}

// This program's environment block without the names Start sets (in any case), then those.
std::wstring EnvironmentBlock(const TProgramStart& Start) {
  std::vector<std::wstring> names;
  // The '=' is part of what is compared, so setting Path replaces "PATH=..." but not
  // "PATHEXT=...".
  for (const auto& [name, value] : Start.Environment) names.push_back(Wide(name) + L"=");
  std::wstring block;
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
    bool replaced = false;
    for (const std::wstring& name : names) replaced = replaced || _wcsnicmp(entry, name.c_str(), name.size()) == 0;
    // The length plus one copies the entry's NUL too, which separates it from the next entry; one
    // more NUL after the last entry ends the block.
    if (!replaced) block.append(entry, wcslen(entry) + 1);
  }
  if (own != nullptr) FreeEnvironmentStringsW(own);
  for (const auto& [name, value] : Start.Environment) block += Wide(name) + L"=" + Wide(value) + L'\0';
  block += L'\0';
  return block;
}

}  // namespace

struct TChildProgram::TSystem {
  TWindowsHandle Job;
  TWindowsHandle Process;
  TWindowsHandle Error;  // the read end of standard error's pipe
};

TChildProgram::TChildProgram(const TProgramStart& Start) : FSystem(std::make_unique<TSystem>()) {
  if (Start.Argv.empty()) throw std::runtime_error("no program");
  FSystem->Job.Reset(CreateJobObjectW(nullptr, nullptr));
  if (*FSystem->Job == nullptr) Fail("cannot make a job object");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // Closing the last handle of the job ends what still runs in it, even when this program ends
  // without calling Kill.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(*FSystem->Job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  TWindowsHandle inputRead, inputWrite, errorWrite, nul;
  HANDLE read = nullptr, write = nullptr;
  // A pipe as large as the input: writing it whole never waits for the program.
  if (!CreatePipe(&read, &write, &inherit, static_cast<DWORD>(Start.Input.size() + 1))) Fail("cannot make a pipe");
  inputRead.Reset(read);
  inputWrite.Reset(write);
  // A program holding a write end of its own input pipe would never see that input end.
  SetHandleInformation(*inputWrite, HANDLE_FLAG_INHERIT, 0);
  if (!CreatePipe(&read, &write, &inherit, 0)) Fail("cannot make a pipe");
  FSystem->Error.Reset(read);
  errorWrite.Reset(write);
  SetHandleInformation(*FSystem->Error, HANDLE_FLAG_INHERIT, 0);
  nul.Reset(
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));

  // Only these three handles are the program's, whatever else this process may let be inherited.
  HANDLE inherited[] = {*inputRead, *nul, *errorWrite};
  SIZE_T size = 0;
  // This first call fails by design and only gives the size the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> list(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) Fail("cannot start " + Start.Argv[0]);
  // The list keeps a pointer to the inherited array, so the array must last until the list is
  // deleted. Its handles must also be inheritable, which the security attributes above provide.
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                            nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = *inputRead;
  startup.StartupInfo.hStdOutput = *nul;
  startup.StartupInfo.hStdError = *errorWrite;
  startup.lpAttributeList = attributes;

  // The program is named by its path, so no search takes place. The command line is kept in a
  // string of its own because CreateProcessW may write into it.
  std::wstring line;
  for (const std::string& arg : Start.Argv) AppendArgument(line, Wide(arg));
  std::wstring environment = EnvironmentBlock(Start);
  const std::wstring program = Wide(Start.Argv[0]);
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                     CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                     environment.data(), nullptr, &startup.StartupInfo, &process);
  // Saved at once, since deleting the attribute list may change the last error that Fail reports.
  const DWORD error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!started) {
    SetLastError(error);
    Fail("cannot start " + Start.Argv[0]);
  }
  FSystem->Process.Reset(process.hProcess);
  TWindowsHandle thread(process.hThread);
  // In the job before it runs, so that whatever it starts is in the job too.
  if (!AssignProcessToJobObject(*FSystem->Job, process.hProcess)) {
    // Still suspended and outside the job, the program would otherwise be left behind, out of
    // Kill's reach.
    TerminateProcess(process.hProcess, 1);
    Fail("cannot put " + Start.Argv[0] + " in a job object");
  }
  ResumeThread(process.hThread);
  DWORD written = 0;
  for (size_t done = 0; done < Start.Input.size(); done += written)
    if (!WriteFile(*inputWrite, Start.Input.data() + done, static_cast<DWORD>(Start.Input.size() - done), &written,
                   nullptr))
      break;  // the program closed its input: it does not want it
}

TChildProgram::~TChildProgram() { Kill(); }

std::optional<TProgramEnd> TChildProgram::Poll() {
  const auto takeError = [this] {
    DWORD waiting = 0;
    char buffer[4096];
    // Reading an empty pipe would wait, so the octets present are counted first: with 5000
    // waiting, one pass reads 4096 and the next 904.
    while (PeekNamedPipe(*FSystem->Error, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
      DWORD n = 0;
      if (!ReadFile(*FSystem->Error, buffer, sizeof buffer < waiting ? sizeof buffer : waiting, &n, nullptr) || n == 0)
        break;
      FErrorTail.append(buffer, n);
      if (FErrorTail.size() > MaxErrorTail) FErrorTail.erase(0, FErrorTail.size() - MaxErrorTail);
    }
  };
  takeError();
  // A wait of 0 only asks whether the process has ended. Once the end has been reported, later
  // calls return nothing.
  if (FEnded || WaitForSingleObject(*FSystem->Process, 0) != WAIT_OBJECT_0) return std::nullopt;
  FEnded = true;
  // Takes what was written between the first reading and the end.
  takeError();
  DWORD code = 0;
  GetExitCodeProcess(*FSystem->Process, &code);
  return TProgramEnd{false, static_cast<int64_t>(code)};
}

void TChildProgram::Kill() {
  // The processes ended here get exit code 1, which a later Poll then gives as the program's Code.
  if (!FEnded) TerminateJobObject(*FSystem->Job, 1);
}
