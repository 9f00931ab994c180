// The native window's parts that need no screen, under Wine: the file dialog's filters, the
// settings the window writes to the registry on Exit, the UI thread's queue, the capture
// log's name, one instance per user, and kelvane.exe's answers on a redirected standard
// output, and the icon and version the programs carry for Explorer.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/kelvane_app.h"
#include "app_on_registry.h"
#include "capture/capture_recording.h"
#include "platform/win32/registry_settings.h"
#include "platform/win32/shell/file_filter.h"
#include "platform/win32/shell/single_instance.h"
#include "platform/win32/shell/win32_shell.h"
#include "platform/win32/thread_priority.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_serial.h"
#include "registry_test_key.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace {

using namespace std::string_literals;

TEST(FileDialogFilter, PairsOfNullEndedTexts) {
  const struct {
    std::string filter;
    std::wstring pairs;
  } cases[] = {
      {"Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||",
       L"Text Files (*.txt)\0*.txt\0HEX Files (*.hex)\0*.hex\0\0"s},
      {"Images|*.bmp;*.dib||", L"Images\0*.bmp;*.dib\0\0"s},
      // The list ends at the first empty field; what follows it is not a filter.
      {"A|*.a||B|*.b||", L"A\0*.a\0\0"s},
      // A description without patterns ends the list too.
      {"A|*.a|B||", L"A\0*.a\0\0"s},
      {"A|*.a", L"A\0*.a\0\0"s},
      {"Caf\xC3\xA9 (*.c)|*.c||", L"Caf\u00E9 (*.c)\0*.c\0\0"s},
      {"", L""},
      {"||", L""},
      {"Only a description", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FileDialogFilter(c.filter), c.pairs) << c.filter;
}

TEST(Win32ShellQueue, TasksRunInTheOrderPostedWhileOneRunsABoxsOwnLoop) {
  platform::Win32Shell shell;
  std::vector<int> order;
  shell.PostToUiThread([&] {
    order.push_back(1);
    // Another thread posts while this task shows a box, whose loop takes the messages.
    std::thread([&] { shell.PostToUiThread([&] { order.push_back(3); }); }).join();
    test::TakeWaitingMessages();
  });
  shell.PostToUiThread([&] { order.push_back(2); });
  test::TakeWaitingMessages();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

using AppOnRegistry = test::AppOnRegistryWith<test::ScriptedShell>;

TEST(WindowSettingsInTheRegistry, ExitWritesTheChosenSettingsAsDwords) {
  const test::TestKey key;
  {
    AppOnRegistry window(key);
    ASSERT_TRUE(window.app.InitInstance());
    window.shell.SendCommand(res::kCmdCom5);
    window.shell.SendCommand(res::kCmdBaud4800);
    window.shell.SendCommand(res::kCmdCapture30Sec);
    window.shell.SendCommand(res::kCmdDisplayNight);
    // Nothing is written before Exit.
    EXPECT_EQ(key.Dword(L"", L"BaudRate"), std::nullopt);
    window.shell.SendCommand(res::kCmdExit);
    EXPECT_TRUE(window.shell.windowClosed);
  }
  EXPECT_EQ(key.Dword(L"", L"ComPort"), 4u);
  EXPECT_EQ(key.Dword(L"", L"BaudRate"), 4800u);
  EXPECT_EQ(key.Dword(L"", L"CaptureInterval"), 30u);
  EXPECT_EQ(key.Dword(L"", L"DisplayType"), 1u);

  // The next start, and the console, read them back.
  platform::RegistrySettings console(key.path());
  ASSERT_TRUE(console.OpenKey());
  EXPECT_EQ(console.ReadInt32("BaudRate"), 4800);
  AppOnRegistry again(key);
  ASSERT_TRUE(again.app.InitInstance());
  EXPECT_TRUE(again.shell.darkPalette);
  EXPECT_EQ(again.shell.CheckedCommands().count(res::kCmdBaud4800), 1u);
}

TEST(WindowSettingsInTheRegistry, OnlyTheWindowWritesAndCreatesTheKey) {
  const test::TestKey key;
  platform::RegistrySettings console(key.path());
  EXPECT_FALSE(console.OpenKey());
  console.WriteInt32("BaudRate", 4800);
  EXPECT_FALSE(console.WritePortDevicePath("COM3:", "\\\\.\\COM9"));
  EXPECT_FALSE(key.Exists());

  platform::RegistrySettings window(key.path(), platform::RegistrySettings::Access::ReadWrite);
  ASSERT_TRUE(window.OpenKey());
  window.WriteInt32("DisplayType", -1);
  window.CloseKey();
  EXPECT_EQ(key.Dword(L"", L"DisplayType"), 0xFFFFFFFFu);
  EXPECT_TRUE(window.WritePortDevicePath("COM3:", "\\\\.\\COM9"));
  EXPECT_EQ(key.Text(L"Ports", L"COM3"), L"\\\\.\\COM9");
  EXPECT_EQ(console.PortDevicePath("COM3:"), "\\\\.\\COM9");
  EXPECT_FALSE(window.WritePortDevicePath("COM12:", "\\\\.\\COM9"));
  EXPECT_FALSE(window.WritePortDevicePath("COM4:", "\xFF\xFE"));
  EXPECT_EQ(key.Text(L"Ports", L"COM4"), std::nullopt);
}

TEST(CaptureLogOnWindows, ANameBeyondAsciiIsTheNameOnDisk) {
  const test::TempDir dir;
  // "journal-été.txt", as the file dialog gives it: UTF-8.
  const std::string path = dir.path().string() + "\\journal-\xC3\xA9t\xC3\xA9.txt";
  std::FILE* file = nullptr;
  bool running = false;
  std::int32_t count = 0;
  std::uint32_t lastCapture = 0;
  capture::Recording recording{file, running, count, lastCapture};
  EXPECT_TRUE(recording.Start(path, true).empty());
  EXPECT_TRUE(running);
  EXPECT_TRUE(recording.Stop().empty());
  EXPECT_NE(GetFileAttributesW((dir.path().wstring() + L"\\journal-\u00E9t\u00E9.txt").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

// The path of `program` in this test's folder, where the build puts the programs.
std::wstring ProgramBeside(const wchar_t* program) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  path.replace(path.find_last_of(L"\\/") + 1, std::wstring::npos, program);
  return path;
}

// kelvane.exe beside this test, run with `arguments`: its exit status and what it wrote to
// standard output, a pipe here. A start and an end take well under 30 s under Wine on a
// loaded machine.
struct ProgramRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;
};
ProgramRun RunKelvane(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring commandLine = L"\"" + ProgramBeside(L"kelvane.exe") + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  ProgramRun run;
  const BOOL started =
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  EXPECT_TRUE(started) << GetLastError();
  if (!started) {
    CloseHandle(readEnd);
    return run;
  }
  // The pipe holds all the program writes; it is read once the program has ended, as a
  // process Wine starts beside it may hold the write end open longer.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  DWORD waiting = 0;
  while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
    std::string chunk(waiting, '\0');
    DWORD got = 0;
    if (!ReadFile(readEnd, chunk.data(), waiting, &got, nullptr)) break;
    run.output.append(chunk, 0, got);
  }
  CloseHandle(readEnd);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return run;
}

TEST(KelvaneExe, AnswersVersionAndHelpOnARedirectedOutput) {
  const ProgramRun version = RunKelvane(L"--version");
  EXPECT_EQ(version.exitCode, 0u);
  EXPECT_EQ(version.output, "kelvane " KELVANE_VERSION "\r\n");
  const ProgramRun help = RunKelvane(L"--help");
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_EQ(help.output.rfind("usage: kelvane", 0), 0u) << help.output;
}

TEST(ProgramFiles, EachCarriesTheIconTheVersionAndTheManifestExplorerReads) {
  for (const wchar_t* name : {L"kelvane.exe", L"kelvane-cli.exe"}) {
    const std::wstring path = ProgramBeside(name);
    SCOPED_TRACE(platform::Utf8FromWide(path));
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u) << GetLastError();
    std::string info(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    wchar_t* version = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&version), &length));
    EXPECT_EQ(platform::Utf8FromWide(std::wstring(version, length > 0 ? length - 1 : 0)), KELVANE_VERSION);

    HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr) << GetLastError();
    EXPECT_NE(FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr) << "no icon";  // RT_GROUP_ICON
    EXPECT_NE(FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr)
        << "no manifest";  // RT_MANIFEST
    FreeLibrary(image);
  }
}

TEST(SingleInstance, TheFirstClaimHoldsAndALaterOneWithoutAWindowFails) {
  const std::wstring name = L"Kelvane-test-" + std::to_wstring(GetCurrentProcessId());
  platform::SingleInstance first(name, L"KelvaneTestNoSuchClass");
  EXPECT_EQ(first.Claim(), platform::SingleInstance::Role::First);
  // The first has no window of the class: the later one gives up after its patience.
  platform::SingleInstance later(name, L"KelvaneTestNoSuchClass", std::chrono::milliseconds(200));
  EXPECT_EQ(later.Claim(), platform::SingleInstance::Role::Failed);
  // The name carries the user, so that each user of the machine has one instance.
  EXPECT_NE(platform::SingleInstance::MutexName(name).find(L"S-1-"), std::wstring::npos)
      << platform::Utf8FromWide(platform::SingleInstance::MutexName(name));
}

LRESULT CALLBACK CountComeForward(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == platform::ComeForwardMessage()) {
    ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(SingleInstance, ASecondKelvaneBringsTheFirstForwardAndEnds) {
  // This test is the first Kelvane: it holds the user's mutex and has the window a later
  // start finds.
  platform::SingleInstance first;
  ASSERT_EQ(first.Claim(), platform::SingleInstance::Role::First);
  WNDCLASSEXW instanceClass{};
  instanceClass.cbSize = sizeof instanceClass;
  instanceClass.lpfnWndProc = &CountComeForward;
  instanceClass.hInstance = GetModuleHandleW(nullptr);
  instanceClass.lpszClassName = platform::kInstanceWindowClass;
  ASSERT_NE(RegisterClassExW(&instanceClass), 0);
  const HWND receiver = CreateWindowExW(0, platform::kInstanceWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(receiver, nullptr);
  int comeForward = 0;
  SetWindowLongPtrW(receiver, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&comeForward));

  const ProgramRun second = RunKelvane(L"");
  EXPECT_EQ(second.exitCode, 0u);
  // The message was posted before the second one ended.
  test::TakeWaitingMessages();
  EXPECT_EQ(comeForward, 1);
  DestroyWindow(receiver);
  UnregisterClassW(platform::kInstanceWindowClass, GetModuleHandleW(nullptr));
}

}  // namespace
