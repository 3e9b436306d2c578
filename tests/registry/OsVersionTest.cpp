// The Windows version code: the mapping over version records, and the real
// GetVersionEx under Wine's per-program version settings.
#include <gtest/gtest.h>

#include <string>

#include "core/RegistryStore.h"
#include "support/Restore.h"
#include "support/StartProcess.h"

namespace {

// A version record and the code OsVersionCodeFromInfo should give; kPrevious marks records for
// which the fallback argument comes back.
struct VersionCase {
    DWORD platform, major, minor, build;
    BYTE productType;
    int expected;
};

// No record maps to 99, so a result of 99 can only be the fallback passed in.
const int kPrevious = 99;

// On the 9x platform 4.10 is split by the low word of the build (1998 gives 3, 2222 gives 4), so
// 0x040A08AE (low word 2222) gives 4 and 0x040A07CE (low word 1998) gives 3; 5.2 gives 10 for
// workstations and 9 for servers or domain controllers.
const VersionCase kVersions[] = {
    {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, 0, 2},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998, 0, 3},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, 0, 4},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, 0, 4},   // 98 SE with version in the high word
    {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A07CE, 0, 3},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, 0, 5},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 3, 0, 0, kPrevious},
    {VER_PLATFORM_WIN32_WINDOWS, 5, 0, 0, 0, kPrevious},
    {VER_PLATFORM_WIN32_NT, 3, 51, 1057, VER_NT_WORKSTATION, 6},
    {VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_SERVER, 6},
    {VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_WORKSTATION, 7},
    {VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, 8},
    {VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_WORKSTATION, 10},
    {VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_SERVER, 9},
    {VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_DOMAIN_CONTROLLER, 9},
    {VER_PLATFORM_WIN32_NT, 5, 3, 0, VER_NT_WORKSTATION, 11},
    {VER_PLATFORM_WIN32_NT, 6, 0, 6000, VER_NT_WORKSTATION, 11},
    {VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_SERVER, 12},
    {VER_PLATFORM_WIN32_NT, 10, 0, 19045, VER_NT_WORKSTATION, 11},
    {VER_PLATFORM_WIN32_NT, 6, 2, 9200, 0, 12},   // short record: no product type
    {VER_PLATFORM_WIN32s, 3, 11, 0, 0, kPrevious},
};

TEST(OsVersionCode, MapsEveryVersionRecord)
{
    for (const VersionCase& c : kVersions) {
        // Value-initialising zeroes every field not set below, such as the service pack members.
        OSVERSIONINFOEXA vi{};
        vi.dwOSVersionInfoSize = sizeof(vi);
        vi.dwPlatformId = c.platform;
        vi.dwMajorVersion = c.major;
        vi.dwMinorVersion = c.minor;
        vi.dwBuildNumber = c.build;
        vi.wProductType = c.productType;
        EXPECT_EQ(c.expected, OsVersionCodeFromInfo(vi, kPrevious))
            << "platform " << c.platform << " " << c.major << "." << c.minor << " build " << c.build
            << " type " << (int)c.productType;
    }
}

// Runs the probe with HKCU\Software\Wine\AppDefaults\os_probe.exe\Version set
// to version (empty: no setting) and returns its exit code, the OS code.
int ProbeOsCode(const char* version)
{
    const char* appKey = "Software\\Wine\\AppDefaults\\os_probe.exe";
    // An empty version deletes the key, leaving Wine's default version for the program.
    if (*version) {
        HKEY key = nullptr;
        // -1 reports that the setting could not be made, and the probe is not run.
        if (RegCreateKeyExA(HKEY_CURRENT_USER, appKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return -1;
        RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       (DWORD)strlen(version) + 1);
        RegCloseKey(key);
    } else {
        RegDeleteTreeA(HKEY_CURRENT_USER, appKey);
    }
    // The path is quoted so spaces in it keep it one argument.
    std::string cmd = std::string("\"") + KQ_OS_PROBE + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    int code = -1;
    if (kqtest::StartProcess(nullptr, &cmd[0], FALSE, 0, nullptr, &si, &pi)) {
        // Waits at most 30 seconds; on a timeout code stays -1, yet both handles are still closed.
        if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) {
            DWORD exitCode = 0;
            GetExitCodeProcess(pi.hProcess, &exitCode);
            code = (int)exitCode;
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // The key is deleted whatever the outcome so no setting is left for later probes.
    RegDeleteTreeA(HKEY_CURRENT_USER, appKey);
    return code;
}

TEST(OsVersionCode, FollowsWinesVersionOfTheProgram)
{
    struct {
        const char* version;
        int expected;
    } cases[] = {{"win2k", 7}, {"winxp", 8}, {"win2k3", 9}, {"winxp64", 10}, {"", 11}};
    for (const auto& c : cases) EXPECT_EQ(c.expected, ProbeOsCode(c.version)) << "Version=" << c.version;
}

TEST(OsVersionCode, DetectSetsTheGlobalAndNo64BitHostForA64BitProgram)
{
    kqtest::Restore<int> os(g_nOsVersion);
    // Zero first, so a global of 11 afterwards can only come from DetectOsVersion.
    g_nOsVersion = 0;
    EXPECT_EQ(11, DetectOsVersion());
    EXPECT_EQ(11, g_nOsVersion);
    // A 64-bit program does not run under WOW64, so both the call and the global report false.
    EXPECT_FALSE(IsWow64());
    EXPECT_FALSE(g_bIsWow64);
    // The redirection helpers are harmless where there is nothing to redirect.
    DisableWow64FsRedirection();
    EnableWow64FsRedirection();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\windows\\system32\\kernel32.dll"));
}

}  // namespace
