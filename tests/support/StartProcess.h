// Starting a program as the tests do.  Under Wine on a busy machine a new
// process now and then dies inside Wine's own start-up, before any code of
// the program has run; CreateProcess then fails with ERROR_INTERNAL_ERROR.
// Nothing of the program was tried, so that start is made again (a few
// times at most) and the test goes on.
#pragma once

#include <windows.h>

#include <cstdio>

namespace kqtest {

inline BOOL StartProcess(LPCSTR application, LPSTR commandLine, BOOL inheritHandles, DWORD flags, LPCSTR folder,
                         STARTUPINFOA* startup, PROCESS_INFORMATION* process)
{
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(application, commandLine, nullptr, nullptr, inheritHandles, flags, nullptr, folder, startup,
                           process))
            return TRUE;
        DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
            SetLastError(error);
            return FALSE;
        }
        std::fprintf(stderr, "StartProcess: %s died in Wine's start-up; started again\n",
                     application ? application : commandLine);
    }
}

}  // namespace kqtest
