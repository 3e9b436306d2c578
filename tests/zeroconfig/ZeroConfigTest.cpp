// Who manages the adapter, and the hand-over functions, against the Zero
// Configuration service stand-in and the registry of the prefix.
#include <gtest/gtest.h>

#include <string>

#include "core/AdapterDiscovery.h"
#include "core/RegistryStore.h"
#include "core/ZeroConfig.h"
#include "support/ImportHook.h"
#include "support/Restore.h"
#include "zeroconfig/WzcStandIn.h"

namespace {

// An interface of the test's own: no adapter is needed for these.
const char kIfGuid[] = "{4B515445-5354-0000-0000-0000000000F1}";

class ZeroConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nOsVersion = 8;
        g_bIsWow64 = FALSE;
        g_strNetCfgInstanceId = kIfGuid;
        m_wzc.reset(new kqtest::WzcStandIn(kIfGuid));
        kqtest::RemoveInterfaceKey(kIfGuid);
    }
    void TearDown() override
    {
        m_wzc.reset();
    }

    kqtest::Restore<int> m_os{g_nOsVersion};
    kqtest::Restore<BOOL> m_wow{g_bIsWow64};
    kqtest::Restore<CString> m_id{g_strNetCfgInstanceId};
    std::unique_ptr<kqtest::WzcStandIn> m_wzc;
};

struct ModeCase {
    const char* what;
    int os;
    long long flags;   // -1 no interface key, -2 key without ControlFlags
    int mode;
};

void PrepareInterface(long long flags)
{
    kqtest::RemoveInterfaceKey(kIfGuid);
    if (flags == -2) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_LOCAL_MACHINE, kqtest::InterfaceKey(kIfGuid).c_str(), "Other",
                                                 REG_SZ, "x", 2));
    } else if (flags >= 0) {
        kqtest::WriteControlFlags(kIfGuid, (DWORD)flags);
    }
}

void CheckModes(const ModeCase* cases, size_t n, const char* service)
{
    for (size_t i = 0; i < n; ++i) {
        const ModeCase& c = cases[i];
        g_nOsVersion = c.os;
        PrepareInterface(c.flags);
        EXPECT_EQ(c.mode, GetWzcMode()) << service << ": " << c.what;
    }
}

TEST_F(ZeroConfig, ModeFollowsTheServiceTheInterfaceKeyAndTheVersion)
{
    const ModeCase running[] = {
        {"Windows 2000", 7, 0x8000, 0},
        {"Windows 98 SE", 4, -1, 0},
        {"XP, interface key missing", 8, -1, 2},
        {"XP, manage bit set", 8, 0x8000, 2},
        {"XP, manage bit among others", 8, 0x8003, 2},
        {"XP, bit clear", 8, 0x0003, 1},
        {"XP, key without ControlFlags", 8, -2, 1},
        {"6.1 workstation, bit clear", 11, 0, 1},
        {"6.x server, bit set", 12, 0x8000, 2},
    };
    const ModeCase notRunning[] = {
        {"XP, interface key missing", 8, -1, 0},
        {"XP, manage bit set", 8, 0x8000, 0},
        {"6.1, bit clear", 11, 0, 0},
    };
    CheckModes(notRunning, sizeof(notRunning) / sizeof(notRunning[0]), "not installed");
    kqtest::WzcSetup("install --start-type demand --state stopped");
    CheckModes(notRunning, sizeof(notRunning) / sizeof(notRunning[0]), "stopped");
    kqtest::WzcSetup("install --start-pending 60000 --state running");
    ASSERT_EQ((DWORD)SERVICE_START_PENDING, kqtest::QueryWzc().state);
    // Still starting, as a hand-over leaves it: it counts as running.
    CheckModes(running, sizeof(running) / sizeof(running[0]), "start pending");
    kqtest::WzcSetup("install --state running");
    ASSERT_EQ((DWORD)SERVICE_RUNNING, kqtest::QueryWzc().state);
    CheckModes(running, sizeof(running) / sizeof(running[0]), "running");
}

TEST_F(ZeroConfig, WithoutAnAdapterTheServiceCountsAsManaging)
{
    kqtest::WzcSetup("install --state running");
    g_strNetCfgInstanceId = "";
    EXPECT_EQ(2, GetWzcMode()) << "the parent key is no interface of ours";
}

TEST_F(ZeroConfig, HandOverSetsTheBitAndRunsTheServiceAutomatically)
{
    kqtest::WzcSetup("install --start-type demand --state stopped");
    kqtest::WriteControlFlags(kIfGuid, 0x0003);
    EnableWzcOnAdapter();
    EXPECT_EQ(0x8003, kqtest::ReadControlFlags(kIfGuid)) << "the other bits are kept";
    ASSERT_TRUE(kqtest::WaitWzcState(SERVICE_RUNNING));
    EXPECT_EQ((DWORD)SERVICE_AUTO_START, kqtest::QueryWzc().startType);
    EXPECT_EQ(2, GetWzcMode());
}

TEST_F(ZeroConfig, HandOverCreatesAMissingInterfaceKey)
{
    kqtest::WzcSetup("install --state stopped");
    ASSERT_EQ(-1, kqtest::ReadControlFlags(kIfGuid));
    EnableWzcOnAdapter();
    EXPECT_EQ(0x8000, kqtest::ReadControlFlags(kIfGuid));
    EXPECT_TRUE(kqtest::WaitWzcState(SERVICE_RUNNING));
}

TEST_F(ZeroConfig, HandOverRestartsARunningServiceThatStopsSlowly)
{
    // Running but not managing this interface: it is stopped so that it
    // reads the bit when it starts again, and it is started again even
    // though its stop takes a while.
    kqtest::WzcSetup("install --start-type demand --state running --stop-delay 700");
    kqtest::WriteControlFlags(kIfGuid, 0);
    ASSERT_EQ(1, GetWzcMode());
    EnableWzcOnAdapter();
    EXPECT_EQ(0x8000, kqtest::ReadControlFlags(kIfGuid));
    EXPECT_TRUE(kqtest::WaitWzcState(SERVICE_RUNNING));
    EXPECT_EQ((DWORD)SERVICE_AUTO_START, kqtest::QueryWzc().startType);
}

TEST_F(ZeroConfig, HandOverLeavesAServiceThatAlreadyManagesAlone)
{
    kqtest::WzcSetup("install --start-type demand --state running");
    kqtest::WriteControlFlags(kIfGuid, 0x8000);
    kqtest::WzcServiceInfo before = kqtest::QueryWzc();
    EnableWzcOnAdapter();
    EXPECT_EQ((DWORD)SERVICE_RUNNING, kqtest::QueryWzc().state) << "not stopped and started again";
    EXPECT_EQ((DWORD)SERVICE_AUTO_START, kqtest::QueryWzc().startType);
    EXPECT_EQ((DWORD)SERVICE_RUNNING, before.state);
}

TEST_F(ZeroConfig, HandBackStopsTheServiceAndKeepsTheBit)
{
    kqtest::WzcSetup("install --start-type auto --state running");
    kqtest::WriteControlFlags(kIfGuid, 0x8000);
    ASSERT_EQ(2, GetWzcMode());
    StopWzcService(TRUE);
    ASSERT_TRUE(kqtest::WaitWzcState(SERVICE_STOPPED));
    EXPECT_EQ((DWORD)SERVICE_DEMAND_START, kqtest::QueryWzc().startType);
    EXPECT_EQ(0x8000, kqtest::ReadControlFlags(kIfGuid));
    EXPECT_EQ(0, GetWzcMode());

    // Without bDemand the start type stays.
    kqtest::WzcSetup("install --start-type auto --state running");
    StopWzcService(FALSE);
    ASSERT_TRUE(kqtest::WaitWzcState(SERVICE_STOPPED));
    EXPECT_EQ((DWORD)SERVICE_AUTO_START, kqtest::QueryWzc().startType);
}

// The service manager refusing the program, as it does for a user without
// the rights: each replacement fails its call with access denied.
SC_HANDLE WINAPI RefuseOpenManager(LPCSTR, LPCSTR, DWORD)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}
SC_HANDLE WINAPI RefuseOpenService(SC_HANDLE, LPCSTR, DWORD)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}
BOOL WINAPI RefuseControl(SC_HANDLE, DWORD, LPSERVICE_STATUS)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
BOOL WINAPI RefuseStart(SC_HANDLE, DWORD, LPCSTR*)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// A hand-over the service manager refuses still records the choice in the
// interface key (the service reads it when it next starts) and leaves the
// service as it was; a refused start leaves it stopped but set to start
// automatically.
TEST_F(ZeroConfig, HandOverWithTheServiceManagerRefusingKeepsTheChoice)
{
    struct {
        const char* call;
        void* replacement;
        DWORD startType;   // afterwards
    } cases[] = {
        {"OpenSCManagerA", (void*)&RefuseOpenManager, SERVICE_DEMAND_START},
        {"OpenServiceA", (void*)&RefuseOpenService, SERVICE_DEMAND_START},
        {"StartServiceA", (void*)&RefuseStart, SERVICE_AUTO_START},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        kqtest::WzcSetup("install --start-type demand --state stopped");
        kqtest::WriteControlFlags(kIfGuid, 0x0003);
        {
            kqtest::ImportHook refuse(c.call, c.replacement);
            ASSERT_TRUE(refuse.ok());
            EnableWzcOnAdapter();
        }
        EXPECT_EQ(0x8003, kqtest::ReadControlFlags(kIfGuid));
        kqtest::WzcServiceInfo info = kqtest::QueryWzc();
        EXPECT_EQ((DWORD)SERVICE_STOPPED, info.state);
        EXPECT_EQ(c.startType, info.startType);
        EXPECT_EQ(0, GetWzcMode()) << "the service does not run: nobody hands the adapter over";
    }
}

// A hand-back whose stop is refused leaves the service managing the adapter;
// the start type is still set to on demand, so the next start of Windows
// hands the adapter back.  A refused manager changes nothing.
TEST_F(ZeroConfig, HandBackWithTheServiceManagerRefusingLeavesTheServiceInCharge)
{
    struct {
        const char* call;
        void* replacement;
        DWORD startType;   // afterwards
    } cases[] = {
        {"ControlService", (void*)&RefuseControl, SERVICE_DEMAND_START},
        {"OpenSCManagerA", (void*)&RefuseOpenManager, SERVICE_AUTO_START},
        {"OpenServiceA", (void*)&RefuseOpenService, SERVICE_AUTO_START},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        kqtest::WzcSetup("install --start-type auto --state running");
        kqtest::WriteControlFlags(kIfGuid, 0x8000);
        ASSERT_EQ(2, GetWzcMode());
        {
            kqtest::ImportHook refuse(c.call, c.replacement);
            ASSERT_TRUE(refuse.ok());
            StopWzcService(TRUE);
        }
        kqtest::WzcServiceInfo info = kqtest::QueryWzc();
        EXPECT_EQ((DWORD)SERVICE_RUNNING, info.state);
        EXPECT_EQ(c.startType, info.startType);
        EXPECT_EQ(0x8000, kqtest::ReadControlFlags(kIfGuid));
        EXPECT_EQ(2, GetWzcMode());
    }
}

// The connection to the service manager that the mode's reads keep, gone
// bad: the service is no longer opened through it.
struct ManagerWatch {
    kqtest::ImportHook* openService = nullptr;
    kqtest::ImportHook* openManager = nullptr;
    DWORD openServiceError = 0;   // the first OpenServiceA fails with this
    int managersOpened = 0;
} g_manager;

SC_HANDLE WINAPI WatchOpenService(SC_HANDLE manager, LPCSTR name, DWORD access)
{
    if (DWORD error = g_manager.openServiceError) {
        g_manager.openServiceError = 0;
        SetLastError(error);
        return nullptr;
    }
    return g_manager.openService->Real<decltype(&OpenServiceA)>()(manager, name, access);
}
SC_HANDLE WINAPI WatchOpenManager(LPCSTR machine, LPCSTR database, DWORD access)
{
    ++g_manager.managersOpened;
    return g_manager.openManager->Real<decltype(&OpenSCManagerA)>()(machine, database, access);
}

TEST_F(ZeroConfig, AKeptConnectionThatWentBadIsMadeAgainOnce)
{
    kqtest::WzcSetup("install --state running");
    kqtest::WriteControlFlags(kIfGuid, 0x8000);
    ASSERT_EQ(2, GetWzcMode());   // the connection is made and kept
    struct {
        const char* what;
        DWORD error;
        int mode;
        int managersOpened;
    } cases[] = {
        {"a handle the manager no longer knows", ERROR_INVALID_HANDLE, 2, 1},
        {"access taken away meanwhile", ERROR_ACCESS_DENIED, 2, 1},
        {"the service removed", ERROR_SERVICE_DOES_NOT_EXIST, 0, 0},
        {"nothing wrong", 0, 2, 0},
    };
    kqtest::ImportHook service("OpenServiceA", (void*)&WatchOpenService);
    kqtest::ImportHook manager("OpenSCManagerA", (void*)&WatchOpenManager);
    ASSERT_TRUE(service.ok() && manager.ok());
    g_manager.openService = &service;
    g_manager.openManager = &manager;
    for (const auto& c : cases) {
        g_manager.openServiceError = c.error;
        g_manager.managersOpened = 0;
        EXPECT_EQ(c.mode, GetWzcMode()) << c.what;
        EXPECT_EQ(c.managersOpened, g_manager.managersOpened) << c.what;
    }
    g_manager = ManagerWatch();
}

TEST_F(ZeroConfig, WithoutTheServiceNothingFails)
{
    StopWzcService(TRUE);
    EnableWzcOnAdapter();
    EXPECT_EQ(0x8000, kqtest::ReadControlFlags(kIfGuid));
    EXPECT_FALSE(kqtest::QueryWzc().installed);
    EXPECT_EQ(0, GetWzcMode());
}

}  // namespace
