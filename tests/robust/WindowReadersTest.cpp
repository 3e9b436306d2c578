// The driver's answers that only windows read, as they read them: the link
// status panel's tick (the link-state code, the transmit power, the three
// RSSIs, the two signal-to-noise ratios, the noise value, the rate words and
// the link record), the statistics page's refresh, and the WMM page's list
// of direct links, each answer of any size (or failed) by the simulated
// driver, ticked as the timers tick them.  What the window then shows is
// what the answer says by the page's rules, and nothing else.
#include "Robust.h"

#include <algorithm>
#include <cstdio>

#include "core/HtRateTable.h"
#include "core/LinkState.h"
#include "linkstatus/LinkWindowFixture.h"
#include "pages/StatisticsPage.h"
#include "pages/WmmPage.h"

namespace {

using robust::Bytes;

// A fixture for the link window that builds one driver answer per query, hands it to the simulated
// driver through m_sim before a tick, and reads back the captions and bar positions the page
// shows, so each expected text can be worked out from the answers alone.
class WindowReaders : public kqtest::LinkWindowTest {
protected:
    // An answer of the driver for one input: a value of `size` bytes (the
    // value's own bytes first), or a failure.  What the page reads of it:
    // nothing when it failed or was longer than the page asks for.
    struct Answer {
        // The answer's bytes; the value sits little-endian in the first four of them and any bytes
        // past four are random.
        Bytes bytes;
        // When set, the query fails and the bytes are not given at all.
        bool fails = false;
    };
    // Writes the value's low bytes first, so a short answer carries only part of it: value
    // 0x11223344 at size 2 gives 44 33, and at size 0 gives nothing. The failure is drawn after
    // the bytes, so the order in which the Rng is used stays fixed for each seed.
    Answer Make(robust::Rng& rng, DWORD value, size_t size)
    {
        Answer a;
        a.bytes.resize(size);
        for (size_t k = 0; k < size; ++k) a.bytes[k] = k < 4 ? (BYTE)(value >> (8 * k)) : rng.Byte();
        a.fails = rng.OneIn(12);
        return a;
    }
    // A failing answer sets a status for the OID in place of an answer, so the page's query fails.
    void Give(DWORD oid, const Answer& a)
    {
        // The status value is passed as given; only the failure it causes matters here.
        if (a.fails) m_sim.SetOidStatus(kGuid, oid, (LONG)0xC0000001);
        else m_sim.SetOidAnswer(kGuid, oid, a.bytes.data(), (DWORD)a.bytes.size());
    }
    // A 4-byte value as the link panel takes it: only a whole answer counts.
    static bool Whole(const Answer& a) { return !a.fails && a.bytes.size() == 4; }
    // For example, a 3-byte answer, a 6-byte answer or a failure all give the preset, and only a
    // 4-byte answer gives its own value.
    static DWORD Word(const Answer& a, DWORD preset) { return Whole(a) ? robust::Le32(a.bytes, 0) : preset; }
    // Reads a control's caption into a 128-byte buffer, so a longer caption comes back cut to 127
    // characters.
    static std::string Bar(CWnd* p, UINT id)
    {
        char t[128] = {};
        GetDlgItemTextA(p->m_hWnd, id, t, sizeof(t));
        return t;
    }
    // The progress bar's current position, as the bar itself reports it.
    static int Pos(CWnd* p, UINT id) { return (int)SendDlgItemMessageA(p->m_hWnd, id, PBM_GETPOS, 0, 0); }
    // One time in three a fully random 32-bit value; otherwise an edge value from the caller's
    // list.
    DWORD RandomValue(robust::Rng& rng, const std::vector<DWORD>& interesting)
    {
        return rng.OneIn(3) ? (DWORD)rng.Next() : rng.Pick(interesting);
    }
};

// Formats a single value into a 128-byte buffer for the expected texts and the check messages.
std::string Fmt(const char* f, long long v)
{
    char t[128];
    std::snprintf(t, sizeof(t), f, v);
    return t;
}

// Indexed by the link-state code from the extra-information answer; any code above 10 shows no
// state text. The texts are compared exactly as the page shows them.
const char* const kLinkStates[11] = { "Link is Up", "Link is Down", "Hardware radio off", "Software radio off",
                                      "Open authentication fail", "Shared authentication fail", "Association failed",
                                      "Deauthencation because MIC failure",
                                      "Deauthencation on 4-way handshake timeout",
                                      "Deauthencation on group key handshake timeout", "EAP succeed" };

// Each input sets every answer the panel reads, ticks the panel once, and then compares each
// control with what those answers give by the page's rules.
TEST_F(WindowReaders, TheLinkPanelsTick)
{
    JoinOpen();
    CLinkStatusPage* p = OpenPanel();
    ASSERT_NE(nullptr, p);
    CHtRateTable rates;
    rates.Init();
    // The page averages the quality and the first chain's signal with the values from its previous
    // tick; these hold the expected previous values, and 0 means there was none.
    int prevQuality = 0, prevSignal = 0;
    // -200 is the value the panel treats as no chain; the other values sit around the percent
    // steps and at the ends of the signed 32-bit range.
    const std::vector<DWORD> kRssi = { (DWORD)-200, (DWORD)-30, (DWORD)-50, (DWORD)-60, (DWORD)-70, (DWORD)-71,
                                       (DWORD)-80, (DWORD)-90, (DWORD)-95, 0, 16, 0x7FFFFFFF, 0x80000000 };
    // 44 is the preset for an answer not given in full and is later shown as n/a; 0xFFFFFFF0 and
    // 0x80000000 test the unsigned minimum.
    const std::vector<DWORD> kSnr = { 44, 0, 5, 30, 0xFFFFFFF0, 0x80000000, 0x7FFFFFFF };
    const std::vector<DWORD> kNoise = { 0, 51, 63, 143, 400, 300000143, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF };
    const std::vector<DWORD> kPower = { 0, 6, 7, 50, 100, 0xFFFFFFFF, 0x80000000, 0xFFFFFFFE };
    const std::vector<DWORD> kCodes = { 0, 3, 10, 11, 0xFFFFFFFF, 0xFFFFFF03 };
    // Bits 14 and up select the rate mode (0, 1, 2/3, or 4 and up for none), bit 0x80 is the one
    // the page shows as 40 MHz, and the low 7 bits are the MCS. For example, (3u << 14) | 0x180 |
    // 15 is mode 3 with both flag bits set and MCS 15.
    const std::vector<DWORD> kWords = { 3, 9, (1u << 14) | 7, (2u << 14) | 7, (3u << 14) | 0x180 | 15,
                                        (2u << 14) | 0x7F, (4u << 14) | 7, 0xFFFFFFFF };
    robust::Reader reader("link-panel", 30, 1000);
    reader.Each([&](robust::Rng& rng, long i) {
        // These globals are what the page reads, so each input sets them to cover both the HT and
        // the legacy layouts and both caption forms.
        g_bHtDevice = rng.Below(2);
        g_bShowDbm = rng.OneIn(4);
        g_bIcvError = rng.OneIn(8);
        // One time in three the answer is 0 to 6 bytes long, which is whole only by chance;
        // otherwise it is exactly the 4 bytes the panel wants.
        auto size = [&] { return rng.OneIn(3) ? (size_t)rng.Below(7) : (size_t)4; };
        Answer extra = Make(rng, RandomValue(rng, kCodes), size());
        Answer power = Make(rng, RandomValue(rng, kPower), size());
        Answer rssi[3], snr[2];
        for (Answer& a : rssi) a = Make(rng, RandomValue(rng, kRssi), size());
        for (Answer& a : snr) a = Make(rng, RandomValue(rng, kSnr), size());
        Answer noise = Make(rng, RandomValue(rng, kNoise), size());
        // A legacy device's receive word is an index into a 12-entry table, so 11 and 12 sit on
        // either side of its end.
        Answer rx = Make(rng, RandomValue(rng, g_bHtDevice ? kWords : std::vector<DWORD>{ 0, 2, 11, 12, 0xFFFFFFFF }), size());
        Answer tx = Make(rng, RandomValue(rng, kWords), size());
        // The value lands in the record's first word, the transmit rate in half-Mbps, so up to 107
        // gives 53.5 Mbps; sizes under 24 include both cut and overlong records.
        Answer record = Make(rng, rng.Below(108), rng.OneIn(3) ? rng.Below(24) : 20);
        // The SSID record (a length word, then 32 bytes): lengths at its edges,
        // NULs in it, answers cut short.
        static const DWORD kSsidLengths[] = { 0, 1, 5, 31, 32, 33, 36, 0xFFFFFFFF };
        static const size_t kSsidSizes[] = { 0, 1, 4, 5, 20, 35 };
        // The default size of 36 is the 4-byte length plus 32 bytes of SSID.
        Answer ssid = Make(rng, rng.Pick(kSsidLengths), rng.OneIn(3) ? rng.Pick(kSsidSizes) : 36);
        for (size_t k = 4; k < ssid.bytes.size(); ++k) ssid.bytes[k] = rng.OneIn(16) ? 0 : (BYTE)('a' + rng.Below(26));
        // One time in four the address is 0, which the status line shows without any address.
        Answer ip = Make(rng, rng.OneIn(4) ? 0 : (DWORD)rng.Next(), size());
        // A channel quality of 0 to 99, then counters of any value.
        for (size_t k = 4; k < 8 && k < record.bytes.size(); ++k) record.bytes[k] = k == 4 ? (BYTE)rng.Below(100) : 0;
        // Every answer is set before the single tick, so one tick reads them all together.
        Give(OID_VENDOR_EXTRA_INFO, extra);
        Give(OID_VENDOR_TX_POWER, power);
        Give(OID_802_11_RSSI, rssi[0]);
        Give(OID_VENDOR_RSSI_1, rssi[1]);
        Give(OID_VENDOR_RSSI_2, rssi[2]);
        Give(OID_VENDOR_SNR_0, snr[0]);
        Give(OID_VENDOR_SNR_1, snr[1]);
        Give(OID_VENDOR_NOISE, noise);
        Give(OID_VENDOR_RX_RATE, rx);
        Give(OID_VENDOR_TX_RATE, tx);
        Give(OID_VENDOR_LINK_STATUS, record);
        Give(OID_802_11_SSID, ssid);
        Give(OID_VENDOR_IP_ADDRESS, ip);
        Tick(p);

        // The status: the SSID's first bytes as its length says (never more
        // than 32, a NUL ends the text), the BSSID, the address when whole and not 0.
        BYTE ssidRecord[36] = {};
        // A failed answer leaves the record all zero, which gives a length of 0 and an empty SSID.
        if (!ssid.fails) std::memcpy(ssidRecord, ssid.bytes.data(), ssid.bytes.size());
        // For example, a length of 36 or 0xFFFFFFFF is held to 32; a cut answer leaves its missing
        // bytes at 0.
        DWORD ssidLength = std::min<DWORD>(robust::Le32(Bytes(ssidRecord, ssidRecord + 4), 0), 32);
        std::string ssidText((const char*)ssidRecord + 4, ssidLength);
        // The text ends at the first NUL inside the counted bytes.
        ssidText.resize(std::strlen(ssidText.c_str()));
        DWORD address = Word(ip, 0);
        // The bytes are in memory order, so the answer's first byte becomes the first number of
        // the dotted address.
        const BYTE* a = (const BYTE*)&address;
        std::string status = Text(p, IDC_LINK_STATUS), tail;
        if (address) {
            char t[32];
            std::snprintf(t, sizeof(t), " [%d.%d.%d.%d]", a[0], a[1], a[2], a[3]);
            tail = t;
        }
        std::string head = ssidText + " <--> ";
        // The 17 characters between head and tail are the BSSID, which is checked only by its
        // length.
        reader.Check(status.size() == head.size() + 17 + tail.size() && status.compare(0, head.size(), head) == 0 &&
                         status.compare(status.size() - tail.size(), tail.size(), tail) == 0,
                     i, "status \"" + status + "\", the answers give \"" + head + "<BSSID>" + tail + "\"");

        // The link-state text and its suffixes.
        DWORD code = Word(extra, 0xFFFFFFFF);
        // The preset 0xFFFFFFFF for an answer not given in full falls past 10, so the state text
        // is empty.
        std::string text = code <= 10 ? kLinkStates[code] : "";
        if (g_bIcvError) text += " -- ICV Error ";
        // The power of an answer not given in full reads as full power.
        DWORD v = Word(power, 0xFFFFFFFF);
        // For example, 6 shows as Lowest, 50 as 50%, and 100 or an answer not given in full as
        // 100%.
        text += " [TxPower:" + ((v == 0xFFFFFFFF || v == 100) ? std::string("100%") : v < 7 ? "Lowest" : Fmt("%d%%", (int)v)) + "]";
        reader.Check(Text(p, IDC_LINK_EXTRA) == text, i, "extra information \"" + Text(p, IDC_LINK_EXTRA) + "\", the answers give \"" + text + "\"");

        // The link record: what came of its 20 bytes, the rest 0.
        BYTE rec[20] = {};
        // An answer longer than 20 bytes reads as nothing, just as a failure does, so a 23-byte
        // record gives quality 0 and rate 0.
        if (!record.fails && record.bytes.size() <= 20) std::memcpy(rec, record.bytes.data(), record.bytes.size());
        DWORD quality = 0, txRate = 0;
        std::memcpy(&txRate, rec, 4);
        std::memcpy(&quality, rec + 4, 4);
        // For example, a quality of 50 gives 70 and 99 gives 128.8, which is held to 100; 0 gives
        // 10.
        int q = (int)std::min(quality * 1.2 + 10.0, 100.0);
        // With a previous value of 70 and a new value of 10, this gives (10 + 70 + 1) * 0.5 =
        // 40.5, shown as 40.
        if (prevQuality) q = (int)((q + prevQuality + 1.0) * 0.5);
        prevQuality = q;
        reader.Check(Pos(p, IDC_LINK_QUALITY_BAR) == q, i, "link quality " + std::to_string(Pos(p, IDC_LINK_QUALITY_BAR)) + ", the record gives " + std::to_string(q));

        // The three chains: -200 (also for an answer not given in full) is no chain.
        LONG r[3];
        for (int c = 0; c < 3; ++c) r[c] = (LONG)Word(rssi[c], (DWORD)-200);
        const UINT bars[3] = { IDC_LINK_SIGNAL1_BAR, IDC_LINK_SIGNAL2_BAR, IDC_LINK_SIGNAL3_BAR };
        for (int c = 0; c < 3; ++c) {
            // The first chain's percent is smoothed and stored even when that chain reads -200, so
            // the next tick averages against it.
            int pc = RssiToPercent(r[c]);
            if (c == 0) {
                if (prevSignal) pc = (int)((pc + prevSignal + 1.0) * 0.5);
                prevSignal = pc;
            }
            std::string caption;
            int pos = 0;
            // A missing chain shows its caption with no space before the number and keeps its bar
            // at 0.
            if (r[c] == -200) {
                caption = "Signal Strength" + std::to_string(c + 1) + " >>";
            } else {
                // The percent is capped at 100 only on the bar; the dBm caption shows the raw
                // value.
                pos = std::min(pc, 100);
                caption = g_bShowDbm ? "Signal Strength " + std::to_string(c + 1) + " >> " + std::to_string(r[c]) + " dBm"
                                     : "Signal Strength " + std::to_string(c + 1) + " >> " + std::to_string(pos) + "%";
            }
            reader.Check(Bar(p, bars[c]) == caption && Pos(p, bars[c]) == pos, i,
                         "chain " + std::to_string(c) + " shows \"" + Bar(p, bars[c]) + "\" at " +
                             std::to_string(Pos(p, bars[c])) + ", its answer gives \"" + caption + "\" at " + std::to_string(pos));
        }

        // Signal-to-noise and noise, worked out in 64 bits so that nothing wraps.
        DWORD s[2] = { Word(snr[0], 44), Word(snr[1], 44) };
        long long noiseDbm;
        if (g_bHtDevice) {
            long long strongest = std::max({ (long long)r[0], (long long)r[1], (long long)r[2] });
            // The comparison is on unsigned DWORDs, so 0xFFFFFFF0 counts as a large SNR and not as
            // the weakest one.
            long long weakest = std::min(s[0], s[1]);
            // For example, a strongest chain of -80 with a weakest SNR of 5 gives -85; if any
            // chain reads -70 or above, the noise is fixed at -92. Chains at -200 still take part
            // in the maximum.
            noiseDbm = strongest < -70 ? strongest - weakest : -92;
        } else {
            // A legacy noise answer of 51 gives -92; an answer not given in full reads as 0, which
            // gives -143.
            noiseDbm = (long long)(LONG)Word(noise, 0) - 143;
        }
        // For example, -92 gives ((-460 + 500) * 2) / 3 = 26, and -100 or below gives 0.
        long long n = std::max(0LL, std::min(((noiseDbm * 5 + 500) * 2) / 3, 100LL));
        std::string noiseCaption = g_bShowDbm ? "Noise Strength >> " + std::to_string(noiseDbm) + " dBm"
                                              : "Noise Strength >> " + std::to_string(n) + "%";
        reader.Check(Bar(p, IDC_LINK_NOISE_BAR) == noiseCaption && Pos(p, IDC_LINK_NOISE_BAR) == n, i,
                     "noise shows \"" + Bar(p, IDC_LINK_NOISE_BAR) + "\" at " + std::to_string(Pos(p, IDC_LINK_NOISE_BAR)) +
                         ", the answers give \"" + noiseCaption + "\" at " + std::to_string(n));

        // Rates, and the HT values the transmit word fills.
        auto htRate = [&](DWORD w) {
            int mcs = (int)(w & 0x7F);
            switch (w >> 14) {
            case 0: {
                static const int kMcs[8] = { 0, 1, 2, 3, 8, 9, 10, 11 };
                static const double kRates[8] = { 1, 2, 5.5, 11, 1, 2, 5.5, 11 };
                for (int k = 0; k < 8; ++k)
                    if (kMcs[k] == mcs) return kRates[k];
                return 0.0;
            }
            case 1: {
                static const double kOfdm[8] = { 6, 9, 12, 18, 24, 36, 48, 54 };
                return mcs < 8 ? kOfdm[mcs] : 0.0;
            }
            case 2:
            case 3: {
                double rate = 0.0;
                return rates.GetRate((w & 0x80) ? 1 : 0, (w & 0x100) ? 1 : 0, mcs, rate) ? rate : 0.0;
            }
            default: return 0.0;
            }
        };
        double rxMbps, txMbps;
        if (g_bHtDevice) {
            // An answer not given in full reads as word 0, which is mode 0 with MCS 0 and so shows
            // 1.0 Mbps.
            rxMbps = htRate(Word(rx, 0));
            txMbps = htRate(Word(tx, 0));
        } else {
            static const double kLegacy[12] = { 1, 2, 5.5, 11, 6, 9, 12, 18, 24, 36, 48, 54 };
            DWORD index = Word(rx, 0xFFFFFFFF);
            // Any index past the table, including the preset for an answer not given in full,
            // shows 1.0 Mbps.
            rxMbps = index < 12 ? kLegacy[index] : 1.0;
            // The legacy transmit rate comes from the link record in half-Mbps units, so 107 shows
            // 53.5 Mbps.
            txMbps = txRate * 0.5;
        }
        char t[64];
        std::snprintf(t, sizeof(t), "%.1f Mbps", rxMbps);
        reader.Check(Text(p, IDC_LINK_RX_RATE) == t, i, "receive rate " + Text(p, IDC_LINK_RX_RATE) + ", the answer gives " + t);
        std::snprintf(t, sizeof(t), "%.1f Mbps", txMbps);
        reader.Check(Text(p, IDC_LINK_TX_RATE) == t, i, "transmit rate " + Text(p, IDC_LINK_TX_RATE) + ", the answer gives " + t);
        if (g_bHtDevice) {
            DWORD w = Word(tx, 0);
            std::string bw = (w & 0x80) ? "40" : "20", mcs = std::to_string(w & 0x7F);
            std::string s0 = s[0] == 44 ? "n/a" : std::to_string((int)s[0]), s1 = s[1] == 44 ? "n/a" : std::to_string((int)s[1]);
            // Modes 0 and 1 are not HT rates, so all four HT fields show n/a whatever the SNR
            // answers say.
            if ((w >> 14) <= 1) bw = mcs = s0 = s1 = "n/a";
            std::string shown = Text(p, IDC_LINK_BW) + "|" + Text(p, IDC_LINK_MCS) + "|" + Text(p, IDC_LINK_SNR0) + "|" + Text(p, IDC_LINK_SNR1);
            std::string want = bw + "|" + mcs + "|" + s0 + "|" + s1;
            reader.Check(shown == want, i, "HT values " + shown + ", the answers give " + want);
        }
    });
    // Takes back every answer this test set, so the simulated driver answers these queries by its
    // own rules again.
    for (DWORD oid : { (DWORD)OID_VENDOR_EXTRA_INFO, (DWORD)OID_VENDOR_TX_POWER, (DWORD)OID_802_11_RSSI, (DWORD)OID_VENDOR_RSSI_1,
                       (DWORD)OID_VENDOR_RSSI_2, (DWORD)OID_VENDOR_SNR_0, (DWORD)OID_VENDOR_SNR_1, (DWORD)OID_VENDOR_NOISE,
                       (DWORD)OID_VENDOR_RX_RATE, (DWORD)OID_VENDOR_TX_RATE, (DWORD)OID_VENDOR_LINK_STATUS,
                       (DWORD)OID_802_11_SSID, (DWORD)OID_VENDOR_IP_ADDRESS })
        m_sim.ClearOidAnswer(kGuid, oid);
    ShotWindow("robust-link-panel");
}

TEST_F(WindowReaders, TheStatisticsRefresh)
{
    JoinOpen();
    CLinkStatusPage* panel = OpenPanel();
    ASSERT_NE(nullptr, panel);
    ClickNav(IDC_NAV_STATISTICS);
    CStatisticsPage* page = m_dlg.OpenedMainWindow()->m_pStatisticsPage;
    // With the refresh timer stopped, only the explicit ticks read the driver, so each check sees
    // the answer just set.
    KillTimer(page->m_hWnd, IDT_STATISTICS_REFRESH);
    // These rows are in the same order as the expected values in tx below.
    const int txRows[6] = { CTxStatisticsPage::ROW_OK, CTxStatisticsPage::ROW_RETRY, CTxStatisticsPage::ROW_FAIL_ACK,
                            CTxStatisticsPage::ROW_RTS_OK, CTxStatisticsPage::ROW_RTS_FAIL,
                            CTxStatisticsPage::ROW_OK_NO_RETRY };
    robust::Reader reader("statistics", 30, 1000);
    reader.Each([&](robust::Rng& rng, long i) {
        Bytes record = rng.RandomBytes(176 + 40);
        // Setting the high half of half the 8-byte counters to 0 or 0xFF gives small positive and
        // small negative signed values among the random ones.
        for (size_t k = 0; k + 8 <= record.size(); k += 8)
            if (rng.OneIn(2)) std::memset(&record[k + 4], rng.OneIn(2) ? 0 : 0xFF, 4);
        static const size_t kSizes[] = { 0, 1, 7, 8, 9, 16, 40, 96, 104, 175, 176, 177, 216 };
        record.resize(rng.OneIn(2) ? 176 : rng.Pick(kSizes));
        bool fails = rng.OneIn(10);
        if (fails) m_sim.SetOidStatus(kGuid, OID_802_11_STATISTICS, (LONG)0xC0000001);
        else m_sim.SetOidAnswer(kGuid, OID_802_11_STATISTICS, record.data(), (DWORD)record.size());
        Answer ok = Make(rng, (DWORD)rng.Next(), rng.OneIn(3) ? rng.Below(7) : 4);
        Answer dropped = Make(rng, (DWORD)rng.Next(), rng.OneIn(3) ? rng.Below(7) : 4);
        Give(OID_GEN_RCV_OK, ok);
        Give(OID_GEN_RCV_NO_BUFFER, dropped);
        Tick(page, IDT_STATISTICS_REFRESH);

        // The record as read: what came of 176 bytes (a longer answer is cut
        // to them), the rest 0; the general counters what came of 4 bytes.
        BYTE r[176] = {};
        // A longer answer is cut to 176 bytes and a shorter one leaves the rest at 0; for example,
        // a 40-byte answer shows 0 in the counters at offsets 48 and above.
        if (!fails) std::memcpy(r, record.data(), std::min<size_t>(record.size(), 176));
        auto counter = [&](size_t at) {
            long long v;
            std::memcpy(&v, r + at, 8);
            return v;
        };
        // Unlike the link panel, a short general counter still counts its bytes: 34 12 reads as
        // 0x1234. Only a longer answer or a failure reads as 0.
        auto general = [](const Answer& a) {
            DWORD v = 0;
            if (!a.fails && a.bytes.size() <= 4) std::memcpy(&v, a.bytes.data(), a.bytes.size());
            return v;
        };
        long long sent = counter(8), retried = counter(32);
        const long long tx[6] = { sent, retried, counter(24), counter(48), counter(56),
                                  (long long)((unsigned long long)sent - (unsigned long long)retried) };
        for (int k = 0; k < 6; ++k) {
            // Each row has three controls, and the third one holds the value.
            std::string shown = Text(page->TxPage(), IDC_STAT_ROW_FIRST + 3 * txRows[k] + 2);
            reader.Check(shown == Fmt("%lld", tx[k]), i, "transmit row " + std::to_string(txRows[k]) + " shows " + shown + ", the record holds " + Fmt("%lld", tx[k]));
        }
        // The general counters are shown unsigned and the record's counters at offsets 96 and 72
        // signed.
        const std::string rx[4] = { Fmt("%llu", general(ok)), Fmt("%lld", counter(96)), Fmt("%llu", general(dropped)), Fmt("%lld", counter(72)) };
        const int rxRows[4] = { CRxStatisticsPage::ROW_OK, CRxStatisticsPage::ROW_CRC_ERROR, CRxStatisticsPage::ROW_DROPPED,
                                CRxStatisticsPage::ROW_DUPLICATE };
        for (int k = 0; k < 4; ++k) {
            std::string shown = Text(page->RxPage(), IDC_STAT_ROW_FIRST + 3 * rxRows[k] + 2);
            reader.Check(shown == rx[k], i, "receive row " + std::to_string(rxRows[k]) + " shows " + shown + ", the answers hold " + rx[k]);
        }
    });
    for (DWORD oid : { (DWORD)OID_802_11_STATISTICS, (DWORD)OID_GEN_RCV_OK, (DWORD)OID_GEN_RCV_NO_BUFFER })
        m_sim.ClearOidAnswer(kGuid, oid);
    ShotWindow("robust-statistics");
}

TEST_F(WindowReaders, TheDirectLinks)
{
    JoinOpen();
    ASSERT_NE(nullptr, OpenPanel());
    ClickNav(IDC_NAV_WMM);
    CWmmPage* page = m_dlg.OpenedMainWindow()->m_pWmmPage;
    ASSERT_NE(nullptr, page);
    // As on the statistics page, the stopped timer keeps the list from being refreshed between the
    // answer and the check.
    KillTimer(page->m_hWnd, IDT_WMM_REFRESH);
    robust::Reader reader("dls-links", 30, 1000);
    reader.Each([&](robust::Rng& rng, long i) {
        // Five 12-byte records, of which the fifth shows up only in the 49- to 60-byte answers
        // that the page does not take.
        Bytes links = rng.RandomBytes(48 + 12);
        for (size_t k = 0; k < 5; ++k) {
            if (k * 12 + 12 > links.size()) break;
            if (rng.OneIn(2)) links[k * 12 + 10] = kDlsLinkUp;
            if (rng.OneIn(2)) links[k * 12 + 11] = 1;
        }
        static const size_t kSizes[] = { 0, 1, 11, 12, 13, 24, 36, 47, 48, 49, 60 };
        links.resize(rng.OneIn(2) ? 48 : rng.Pick(kSizes));
        bool fails = rng.OneIn(10);
        if (fails) m_sim.SetOidStatus(kGuid, OID_VENDOR_DLS_LINK, (LONG)0xC0000001);
        else m_sim.SetOidAnswer(kGuid, OID_VENDOR_DLS_LINK, links.data(), (DWORD)links.size());
        Tick(page, IDT_WMM_REFRESH);
        // What came of the four 12-byte records (a longer answer fails), the rest 0.
        BYTE r[48] = {};
        // For example, a 13-byte answer gives one whole record and leaves the others at zero,
        // which keeps them out of the list.
        if (!fails && links.size() <= 48) std::memcpy(r, links.data(), links.size());
        std::string want, shown;
        for (int k = 0; k < 4; ++k) {
            const BYTE* e = r + 12 * k;
            // A record is listed only when byte 11 is 1 and byte 10 is kDlsLinkUp; the MAC is
            // bytes 4 to 9 and the timeout is the little-endian word at byte 0, so 2C 01 gives
            // 300.
            if (e[11] == 1 && e[10] == kDlsLinkUp) {
                char t[64];
                std::snprintf(t, sizeof(t), "%02X-%02X-%02X-%02X-%02X-%02X/%u ", e[4], e[5], e[6], e[7], e[8], e[9],
                              (unsigned)(e[0] | (e[1] << 8)));
                want += t;
            }
        }
        // The page's rows are joined in the same form as the expected text, so they must also come
        // in record order.
        for (const DlsListRow& row : page->DlsRows()) shown += std::string(row.mac.GetString()) + "/" + std::to_string(row.timeout) + " ";
        reader.Check(shown == want, i, "direct links [" + shown + "], the answer holds [" + want + "]");
    });
    // Takes back the answer, so the driver answers this query by its own rules again.
    m_sim.ClearOidAnswer(kGuid, OID_VENDOR_DLS_LINK);
}

}  // namespace
