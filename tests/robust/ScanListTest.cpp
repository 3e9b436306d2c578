// The driver's scan list as every reader walks it: the walk over the first
// bytes the driver reported (with a count, entry lengths and element lengths
// that may lie), each entry it yields read again alone against a no-access
// page by the survey row, the formatter and the channel, the survey's sort
// with one last-seen time per entry, and the scan result joining the aged
// list as the simulated driver hands it over.
#include "OwnAdapter.h"
#include "Robust.h"

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <map>
#include <set>

#include "core/BssIeFormatter.h"
#include "core/ChannelTable.h"
#include "core/LinkState.h"
#include "core/ConnectEngine.h"
#include "core/MovableMemory.h"
#include "core/OidChannel.h"
#include "core/Oids.h"
#include "core/RegistryStore.h"
#include "core/AdapterDiscovery.h"
#include "pages/SurveyList.h"
#include "support/Restore.h"

namespace {

using robust::Bytes;

const size_t kHeader = offsetof(NDIS_802_11_BSSID_LIST_EX, Bssid);
const size_t kFixed = offsetof(NDIS_WLAN_BSSID_EX, IEs);
const size_t kLengthAt = offsetof(NDIS_WLAN_BSSID_EX, Length);
const size_t kIeLengthAt = offsetof(NDIS_WLAN_BSSID_EX, IELength);
const size_t kSsidLengthAt = offsetof(NDIS_WLAN_BSSID_EX, Ssid);

Bytes Element(BYTE id, const Bytes& body)
{
    Bytes e = { id, (BYTE)body.size() };
    e.insert(e.end(), body.begin(), body.end());
    return e;
}

// The elements of a beacon of one of the kinds the survey meets.
Bytes Elements(robust::Rng& rng, const Bytes& ssid, int channel)
{
    Bytes ies(12, 0);                                       // time stamp, beacon interval, capability
    ies[8] = 100;
    ies[10] = (BYTE)rng.Byte();
    auto add = [&](const Bytes& e) { ies.insert(ies.end(), e.begin(), e.end()); };
    add(Element(0, ssid));
    add(Element(1, { 0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24 }));
    add(Element(3, { (BYTE)channel }));
    if (rng.OneIn(2))
        add(Element(48, { 1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 2, 0, 0 }));
    if (rng.OneIn(3))
        add(Element(221, { 0x00, 0x50, 0xF2, 1, 1, 0, 0x00, 0x50, 0xF2, 2, 1, 0, 0x00, 0x50, 0xF2, 2, 1, 0, 0x00, 0x50,
                           0xF2, 2 }));
    if (rng.OneIn(3))
        add(Element(221, { 0x00, 0x50, 0xF2, 4, 0x10, 0x4A, 0x00, 0x01, 0x10, 0x10, 0x44, 0x00, 0x01, 0x02, 0x10, 0x41,
                           0x00, 0x01, 0x01 }));
    if (rng.OneIn(3)) add(Element(45, rng.RandomBytes(26)));
    if (rng.OneIn(3)) add(Element(61, rng.RandomBytes(22)));
    if (rng.OneIn(4)) add(Element((BYTE)rng.Byte(), rng.RandomBytes(rng.Below(40))));
    return ies;
}

Bytes Entry(robust::Rng& rng)
{
    NDIS_WLAN_BSSID_EX e;
    std::memset(&e, 0, sizeof(e));
    for (BYTE& b : e.MacAddress) b = rng.OneIn(10) ? 0 : rng.Byte();
    Bytes ssid(rng.Below(33));
    for (BYTE& b : ssid) b = rng.OneIn(12) ? 0 : (BYTE)('A' + rng.Below(58));
    e.Ssid.SsidLength = (ULONG)ssid.size();
    std::memcpy(e.Ssid.Ssid, ssid.data(), ssid.size());
    e.Privacy = rng.Below(2);
    static const LONG kRssi[] = { -200, -101, -100, -90, -80, -50, -1, 0, 1, 0x7FFFFFFF, (LONG)0x80000000 };
    e.Rssi = rng.OneIn(2) ? -30 - (LONG)rng.Below(70) : rng.Pick(kRssi);
    e.NetworkTypeInUse = rng.OneIn(8) ? (NDIS_802_11_NETWORK_TYPE)rng.Next() : (NDIS_802_11_NETWORK_TYPE)rng.Below(4);
    e.Configuration.Length = sizeof(e.Configuration);
    e.Configuration.BeaconPeriod = 100;
    e.Configuration.DSConfig = rng.OneIn(8) ? (ULONG)rng.Next() : g_ChannelTable[rng.Below(kChannelTableRows)].freqKHz;
    e.InfrastructureMode = rng.OneIn(8) ? (NDIS_802_11_NETWORK_INFRASTRUCTURE)rng.Next()
                                        : (NDIS_802_11_NETWORK_INFRASTRUCTURE)rng.Below(3);
    for (int k = 0; k < 8; ++k) e.SupportedRates[k] = (BYTE)rng.Byte();
    Bytes ies = Elements(rng, ssid, FrequencyToChannel(e.Configuration.DSConfig));
    e.IELength = (ULONG)ies.size();
    size_t length = kFixed + ies.size();
    if (rng.OneIn(4)) length += rng.Below(9);                // padding after the elements
    e.Length = (ULONG)length;
    Bytes b((const BYTE*)&e, (const BYTE*)&e + kFixed);
    b.insert(b.end(), ies.begin(), ies.end());
    b.resize(length, 0);
    return b;
}

// A list as a driver might answer it: whole entries, then lengths, counts
// and bytes that lie.  *reported: the byte count the driver reports.
Bytes ScanList(robust::Rng& rng, DWORD* reported)
{
    Bytes list(kHeader, 0);
    std::vector<size_t> starts;
    ULONG n = rng.OneIn(10) ? 200 + rng.Below(400) : rng.Below(30);
    for (ULONG k = 0; k < n; ++k) {
        Bytes e = Entry(rng);
        if (list.size() + e.size() > BSSID_LIST_BUFFER_SIZE) break;
        starts.push_back(list.size());
        list.insert(list.end(), e.begin(), e.end());
    }
    robust::PutLe32(list, 0, (DWORD)starts.size());
    std::vector<size_t> fields = { 0 };
    for (size_t s : starts)
        for (size_t f : { kLengthAt, kIeLengthAt, kSsidLengthAt }) fields.push_back(s + f);
    int changes = (int)rng.Below(4);
    for (int m = 0; m < changes && !starts.empty(); ++m) {
        size_t s = rng.Pick(starts);
        switch (rng.Below(5)) {
        case 0: robust::PutLe32(list, 0, rng.EdgeOf((DWORD)starts.size())); break;
        case 1: {
            static const DWORD kLengths[] = { 0, 1, 4, 115, 116, 117, 0xFFFF, 0x10000, 0xFFFFFFFF };
            DWORD length = robust::Le32(list, s + kLengthAt);
            robust::PutLe32(list, s + kLengthAt, rng.OneIn(2) ? rng.Pick(kLengths) : rng.EdgeOf(length));
            break;
        }
        case 2: {
            DWORD ie = robust::Le32(list, s + kIeLengthAt);
            robust::PutLe32(list, s + kIeLengthAt, rng.OneIn(2) ? ie + 1 + rng.Below(8) : rng.EdgeOf(ie));
            break;
        }
        case 3: robust::PutLe32(list, s + kSsidLengthAt, rng.EdgeOf(32)); break;
        default: robust::Mutate(list, rng, fields); break;
        }
    }
    switch (rng.Below(4)) {
    case 0: *reported = rng.EdgeOf((DWORD)list.size()); break;
    case 1: *reported = rng.Below((DWORD)list.size() + 1); break;
    default: *reported = (DWORD)list.size(); break;
    }
    return list;
}

// The entries the walk must yield, read from the walk's own description:
// from the header on, at most NumberOfItems entries, each wholly inside the
// first `bytes` bytes with a Length of at least 116 + IELength; the first
// one that is not ends the walk (or, skipping, is passed over by its Length
// when only its elements overrun it).
std::vector<size_t> WholeEntries(const Bytes& list, DWORD bytes, bool skip)
{
    std::vector<size_t> out;
    size_t end = std::min<size_t>({ (size_t)bytes, list.size(), (size_t)BSSID_LIST_BUFFER_SIZE });
    if (end < kHeader) return out;
    size_t at = kHeader;
    for (unsigned long long k = 0; k < robust::Le32(list, 0); ++k) {
        if (at + kFixed > end) break;
        unsigned long long length = robust::Le32(list, at + kLengthAt);
        unsigned long long need = kFixed + (unsigned long long)robust::Le32(list, at + kIeLengthAt);
        if (length < kFixed || at + length > end) break;
        if (length < need && !skip) break;
        if (length >= need) out.push_back(at);
        at += (size_t)length;
    }
    return out;
}

const size_t kFieldCount[5] = { 2, 3, 9, 55, 1 };

// A section is its fixed number of fields, none of them empty.
std::string SectionFault(const CString& text, int section)
{
    std::string t = text.GetString();
    size_t n = 1, length = 0;
    for (char c : t) {
        if (c != ';') {
            ++length;
            continue;
        }
        if (!length) return "an empty field";
        ++n;
        length = 0;
    }
    if (!length) return "an empty field";
    if (n != kFieldCount[section]) return std::to_string(n) + " fields";
    return "";
}

class ScanLists : public ::testing::Test {
protected:
    robust::GuardedArea m_list{ BSSID_LIST_BUFFER_SIZE }, m_entry{ BSSID_LIST_BUFFER_SIZE }, m_times{ 4096 * 8 };
};

TEST_F(ScanLists, TheWalkAndEveryReaderOfAnEntry)
{
    robust::Reader reader("scan-list", 1000, 200000);
    reader.Each([&](robust::Rng& rng, long i) {
        DWORD reported = 0;
        Bytes list = ScanList(rng, &reported);
        // Only the bytes reported are readable (the buffer's zeros after the
        // answer, when the driver reports more): no reader may go further.
        list.resize(std::min<size_t>(reported, BSSID_LIST_BUFFER_SIZE), 0);
        for (bool skip : { false, true }) {
            const BYTE* base = m_list.Place(list.data(), list.size());
            std::vector<const NDIS_WLAN_BSSID_EX*> walked =
                BssidListEntries(reinterpret_cast<const BssidListBuffer*>(base), reported, skip);
            std::vector<size_t> whole = WholeEntries(list, reported, skip);
            std::vector<size_t> got;
            for (const NDIS_WLAN_BSSID_EX* e : walked) got.push_back((size_t)((const BYTE*)e - base));
            if (!reader.Check(got == whole, i,
                              std::string(skip ? "skipping: " : "") + std::to_string(got.size()) + " entries walked of " +
                                  std::to_string(whole.size()) + " whole ones"))
                return;
        }

        // Each entry alone, exactly its Length readable: what every reader
        // makes of it is what it made of it inside the list.
        const BYTE* base = m_list.Place(list.data(), list.size());
        for (const NDIS_WLAN_BSSID_EX* inList : BssidListEntries((const BssidListBuffer*)base, reported)) {
            const NDIS_WLAN_BSSID_EX* e = (const NDIS_WLAN_BSSID_EX*)m_entry.Place(inList, inList->Length);
            for (int s = -1; s <= 5; ++s) {
                CString text = FormatBssIeInfo(e, s);
                if (s < 0 || s > 4) {
                    reader.Check(text.IsEmpty(), i, "section " + std::to_string(s) + " is not empty");
                    continue;
                }
                std::string fault = SectionFault(text, s);
                reader.Check(fault.empty(), i, "section " + std::to_string(s) + ": " + fault);
                reader.Check(text == FormatBssIeInfo(inList, s), i,
                             "section " + std::to_string(s) + " reads otherwise with the next entry behind it");
            }
            SurveyEntry row = MakeSurveyEntry(e);
            size_t ssidLength = std::min<size_t>(e->Ssid.SsidLength, 32);
            reader.Check(row.ssid == CString((const char*)e->Ssid.Ssid, (int)ssidLength) && row.ssid == EntrySsid(e), i,
                         "the row's SSID is not the entry's first " + std::to_string(ssidLength) + " bytes");
            reader.Check(row.signal >= -100 && row.signal <= 0, i, "a signal of " + std::to_string(row.signal));
            int channel = BssidEntryChannel(e);
            reader.Check(channel >= 0 ? row.channel == FormatChannelNumber((DWORD)channel) : row.channel.IsEmpty(), i,
                         "the channel text of a frequency");
            BOOL dbm = rng.Below(2);
            char text[32];
            if (dbm) std::snprintf(text, sizeof(text), "%d dBm", row.signal);
            else std::snprintf(text, sizeof(text), "%d%%", RssiToPercent(row.signal));
            reader.Check(SurveySignalText(row.signal, dbm) == text, i, "the signal text of " + std::to_string(row.signal));
        }
    });
}

// The survey's sort: the whole entries again, each once, in the key's order,
// each with its own last-seen time; the count follows what is whole.
TEST_F(ScanLists, TheSortWithItsTimes)
{
    robust::Reader reader("scan-list-sort", 1000, 200000);
    reader.Each([&](robust::Rng& rng, long i) {
        DWORD reported = 0;
        Bytes list = ScanList(rng, &reported);
        list.resize(BSSID_LIST_BUFFER_SIZE, 0);
        std::vector<size_t> whole = WholeEntries(list, BSSID_LIST_BUFFER_SIZE, false);
        std::map<std::string, std::multiset<DWORD>> before;   // entry bytes -> their times
        std::vector<FILETIME> times(BSSID_LIST_MAX_AGED);
        for (size_t k = 0; k < times.size(); ++k) times[k] = FILETIME{ (DWORD)k, (DWORD)i };
        for (size_t k = 0; k < whole.size(); ++k)
            before[std::string((const char*)&list[whole[k]], robust::Le32(list, whole[k] + kLengthAt))].insert((DWORD)k);
        BssidListBuffer* placed = reinterpret_cast<BssidListBuffer*>(m_list.Place(list.data(), list.size()));
        // One time per entry the list can hold, the last one before the no-access page.
        FILETIME* seen = reinterpret_cast<FILETIME*>(m_times.Place(times.data(), times.size() * sizeof(FILETIME)));
        int key = (int)rng.Below(3);
        SortBssidList(placed, seen, key);
        std::vector<const NDIS_WLAN_BSSID_EX*> after = SurveyRecords(placed);
        if (!reader.Check(after.size() == whole.size(), i,
                          std::to_string(after.size()) + " entries after the sort, " + std::to_string(whole.size()) + " before"))
            return;
        if (!whole.empty()) reader.Check(placed->NumberOfItems == whole.size(), i, "the count does not follow the entries");
        for (size_t k = 0; k < after.size(); ++k) {
            std::string bytes((const char*)after[k], after[k]->Length);
            auto it = before.find(bytes);
            bool known = it != before.end() && it->second.count(seen[k].dwLowDateTime) && seen[k].dwHighDateTime == (DWORD)i;
            if (!reader.Check(known, i, "entry " + std::to_string(k) + " after the sort is not one of before, with its time"))
                return;
            it->second.erase(it->second.find(seen[k].dwLowDateTime));
            if (k == 0) continue;
            const NDIS_WLAN_BSSID_EX *a = after[k - 1], *b = after[k];
            bool ordered = key == SURVEY_SORT_SSID      ? EntrySsid(a).CompareNoCase(EntrySsid(b)) <= 0
                           : key == SURVEY_SORT_CHANNEL ? BssidEntryChannel(a) <= BssidEntryChannel(b)
                                                        : SurveySignal(a->Rssi) >= SurveySignal(b->Rssi);
            reader.Check(ordered, i, "entries " + std::to_string(k - 1) + " and " + std::to_string(k) + " out of order");
        }
    });
}

// The scan result joins the aged list: the driver answers OID_802_11_BSSID_LIST
// with any bytes, the engine takes it as timer 2 would.  The aged list is
// whole, holds every whole entry of the answer on an allowed channel, and
// nothing that was neither in the answer nor in the list before.
TEST(ScanResult, JoinsTheAgedList)
{
    robust::OwnAdapter adapter(0x3A);
    ASSERT_TRUE(adapter.ok());
    kqsim::SimClient& sim = adapter.sim();
    kqtest::Restore<BssidListBuffer*> list(g_pBssidList), cache(g_pBssidListCache);
    kqtest::Restore<FILETIME[BSSID_LIST_MAX_AGED]> lastSeen(g_BssidLastSeen);
    kqtest::Restore<BOOL> pending(g_bScanPending);
    kqtest::Restore<int> mode(g_nWirelessMode), model(g_nModelIndex);
    kqtest::Restore<DWORD> region(g_dwCountryRegion);
    ClearConnectRequests();
    g_pBssidList = (BssidListBuffer*)AllocMovable(BSSID_LIST_BUFFER_SIZE);
    g_pBssidListCache = (BssidListBuffer*)AllocMovable(BSSID_LIST_BUFFER_SIZE);
    std::memset(g_BssidLastSeen, 0, sizeof(g_BssidLastSeen));
    robust::Reader reader("scan-merge", 150, 20000);
    reader.Each([&](robust::Rng& rng, long i) {
        g_nWirelessMode = (int)rng.Below(10);
        g_nModelIndex = (int)rng.Below(9);
        g_dwCountryRegion = rng.Below(8) | (rng.Below(12) << 8);
        // The list before: another answer as it was kept, seen at times
        // around now (some long ago, some in the future).
        DWORD keptBytes = 0;
        Bytes kept = ScanList(rng, &keptBytes);
        kept.resize(BSSID_LIST_BUFFER_SIZE, 0);
        std::memcpy(g_pBssidListCache, kept.data(), BSSID_LIST_BUFFER_SIZE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULONGLONG t = ((ULONGLONG)now.dwHighDateTime << 32) | now.dwLowDateTime;
        for (FILETIME& f : g_BssidLastSeen) {
            static const long long kAges[] = { 0, 10, 140, 149, 151, 1000, -50, -100000 };   // in 0.1 s
            ULONGLONG v = t - (ULONGLONG)(rng.Pick(kAges) * 1000000);
            f = FILETIME{ (DWORD)v, (DWORD)(v >> 32) };
        }
        DWORD reported = 0;
        Bytes answer = ScanList(rng, &reported);
        answer.resize(std::min<size_t>({ answer.size(), (size_t)reported, (size_t)BSSID_LIST_BUFFER_SIZE }));
        bool fails = rng.OneIn(12);
        if (fails) sim.SetOidStatus(adapter.guid(), OID_802_11_BSSID_LIST, (LONG)0xC0000001);
        else sim.SetOidAnswer(adapter.guid(), OID_802_11_BSSID_LIST, answer.data(), (DWORD)answer.size());
        // The list before, as its whole entries.
        std::set<std::string> old;
        for (const NDIS_WLAN_BSSID_EX* e : BssidListEntries(g_pBssidListCache, BSSID_LIST_BUFFER_SIZE))
            old.insert(std::string((const char*)e, e->Length));

        g_bScanPending = TRUE;
        ConnectProfile();

        BYTE channels[kMaxChannelListSize];
        int n = 0;
        BuildChannelList(1, g_nWirelessMode, 0, channels, &n);
        std::vector<std::string> fresh;
        if (!fails)
            for (size_t at : WholeEntries(answer, (DWORD)answer.size(), false)) {
                const NDIS_WLAN_BSSID_EX* e = (const NDIS_WLAN_BSSID_EX*)&answer[at];
                int channel = BssidEntryChannel(e);
                if (std::find(channels, channels + n, channel) != channels + n)
                    fresh.push_back(std::string((const char*)e, e->Length));
            }
        std::vector<const NDIS_WLAN_BSSID_EX*> aged = BssidListEntries(g_pBssidListCache, BSSID_LIST_BUFFER_SIZE);
        reader.Check(aged.size() == g_pBssidListCache->NumberOfItems && aged.size() <= BSSID_LIST_MAX_AGED, i,
                     "the aged list's count is not its whole entries");
        std::vector<std::string> got;
        for (const NDIS_WLAN_BSSID_EX* e : aged) got.push_back(std::string((const char*)e, e->Length));
        reader.Check(got.size() >= fresh.size() && std::equal(fresh.begin(), fresh.end(), got.begin()), i,
                     "the aged list does not begin with the " + std::to_string(fresh.size()) +
                         " whole entries of the answer on allowed channels");
        for (size_t k = fresh.size(); k < got.size(); ++k)
            reader.Check(old.count(got[k]) == 1, i, "aged entry " + std::to_string(k) + " was never seen");
        sim.ClearOidAnswer(adapter.guid(), OID_802_11_BSSID_LIST);
    });
    FreeMovable(g_pBssidList);
    FreeMovable(g_pBssidListCache);
}

}  // namespace
