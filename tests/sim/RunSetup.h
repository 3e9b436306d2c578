// Runs the set-up tool the way a person would, capturing what it prints.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

#include "support/StartProcess.h"

// Returns a copy of the path with every forward slash turned into a backslash, so the path built
// from KQ_BINARY_DIR is in Windows form.
inline std::string Backslashes(std::string s)
{
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// Runs kqsetup.exe with the arguments; its output (both streams) goes to `output`.
inline DWORD RunSetup(const std::string& args, std::string& output)
{
    // The third field, bInheritHandle TRUE, makes both pipe ends inheritable; the next call takes
    // inheritance off the read end so only the write end reaches the child.
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE rd, wr;
    if (!CreatePipe(&rd, &wr, &sa, 0)) return 0xFFFFFFFF;
    SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = wr;
    si.hStdError = wr;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::string exe = Backslashes(KQ_BINARY_DIR "/sim/bin/kqsetup.exe");
    std::string cmd = "\"" + exe + "\" " + args;
    // CreateProcessA may write into its command line, so it gets a writable, zero-terminated copy.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!kqtest::StartProcess(exe.c_str(), line.data(), TRUE, 0, nullptr, &si, &pi)) {
        DWORD error = GetLastError();
        CloseHandle(rd);
        CloseHandle(wr);
        output = "cannot start " + exe + ": error " + std::to_string(error);
        return 0xFFFFFFFF;
    }
    // The parent drops its write end so that ReadFile reports the end of the pipe once the child
    // exits; if it stayed open, the loop below would never end.
    CloseHandle(wr);
    char buf[4096];
    DWORD got;
    output.clear();
    while (ReadFile(rd, buf, sizeof(buf), &got, nullptr) && got) output.append(buf, got);
    // Waits at most 30 seconds; a child still running then reports STILL_ACTIVE as its code, and a
    // failed query leaves 0xFFFFFFFF.
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(rd);
    return code;
}

