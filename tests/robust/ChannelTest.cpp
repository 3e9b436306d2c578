// Channels, regions and the advanced block: the channel list built for any
// model, region word and modes into a buffer of its 38 bytes against a
// no-access page; channel numbers, frequencies and channel texts; hex and
// MAC texts without a terminator; the region code and the advanced block as
// the simulated driver answers them (any length), read by the start-up's
// region check, the ad hoc mode query and the run-once TX burst choice.
#include "OwnAdapter.h"
#include "Robust.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

#include "core/AdapterDiscovery.h"
#include "core/ChannelTable.h"
#include "core/HexUtil.h"
#include "core/OidChannel.h"
#include "core/Oids.h"
#include "core/ProfileStore.h"
#include "core/RegistryStore.h"
#include "mainwnd/ScratchAdapterKey.h"
#include "pages/MacAddressText.h"
#include "sim/client/SimTestSupport.h"
#include "support/Restore.h"

namespace {

using robust::Bytes;

TEST(Channels, TheChannelList)
{
    // Model indices from -1 to 10 include a negative one, and the region word is either any 32-bit
    // value or a low byte below 40 with a second byte below 16 (for example 5 and 3 give 0x0305).
    kqtest::Restore<int> model(g_nModelIndex);
    kqtest::Restore<DWORD> region(g_dwCountryRegion);
    robust::GuardedArea area;
    robust::Reader reader("channel-list", 20000, 1000000);
    reader.Each([&](robust::Rng& rng, long i) {
        g_nModelIndex = (int)rng.Below(12) - 1;
        g_dwCountryRegion = rng.OneIn(2) ? (DWORD)rng.Next() : (rng.Below(40) | (rng.Below(16) << 8));
        // Each range starts one below zero: network type -1 to 2, mode -2 to 11, ad hoc -1 to 6.
        int networkType = (int)rng.Below(4) - 1, mode = (int)rng.Below(14) - 2, adhoc = (int)rng.Below(8) - 1;
        BYTE* out = area.Place(nullptr, kMaxChannelListSize);
        // With the fill in place, every entry read below is one the builder wrote or the fill
        // value, never bytes left from an earlier iteration.
        std::memset(out, 0xEE, kMaxChannelListSize);
        // The count starts at -1, so a builder that never stores a count fails the range check.
        int count = -1;
        BuildChannelList(networkType, mode, adhoc, out, &count);
        // An out-of-range count ends the iteration, because the loop below would otherwise read
        // past the buffer.
        if (!reader.Check(count >= 0 && count <= kMaxChannelListSize, i, "a count of " + std::to_string(count)))
            return;
        std::set<int> seen;
        for (int k = 0; k < count; ++k) {
            // A zero frequency is taken to mean the channel has no table row.
            reader.Check(ChannelToFrequency(out[k]) != 0, i, "channel " + std::to_string(out[k]) + " is in no table row");
            // set::insert reports false for a channel already seen, which marks a duplicate.
            reader.Check(seen.insert(out[k]).second, i, "channel " + std::to_string(out[k]) + " twice");
        }
    });
}

TEST(Channels, NumbersFrequenciesAndTexts)
{
    robust::GuardedArea area;
    robust::Reader reader("channel-texts", 20000, 1000000);
    reader.Each([&](robust::Rng& rng, long i) {
        // Half the channels fall below 260, which covers the J-channel range. The other half are
        // any 32-bit value.
        DWORD channel = rng.OneIn(2) ? rng.Below(260) : (DWORD)rng.Next();
        DWORD freq = ChannelToFrequency(channel);
        // Only a channel that has a row must map back to itself.
        if (freq) reader.Check(FrequencyToChannel(freq) == (int)channel, i, "a row's frequency names another channel");
        // The frequency is either a real row's value or any word. A negative channel back means
        // none was found, so only a non-negative one is checked.
        DWORD anyFreq = rng.OneIn(2) ? g_ChannelTable[rng.Below(kChannelTableRows)].freqKHz : (DWORD)rng.Next();
        int back = FrequencyToChannel(anyFreq);
        if (back >= 0) reader.Check(ChannelToFrequency((DWORD)back) == anyFreq, i, "a frequency's channel has another");
        CString text = FormatChannelNumber(channel);
        char expected[16];
        // Channels 208, 212 and 216 print as J8, J12 and J16 (the channel minus 200). Every other
        // channel prints in plain decimal, so 36 reads "36".
        if (channel == 208 || channel == 212 || channel == 216) std::snprintf(expected, sizeof(expected), "J%u", (unsigned)(channel - 200));
        else std::snprintf(expected, sizeof(expected), "%u", (unsigned)channel);
        reader.Check(text == expected, i, "channel " + std::to_string(channel) + " reads " + text.GetString());

        // A channel text as a profile holds it, its terminator the last byte before the no-access page.
        static const char* const kTexts[] = { "J8", "J12", "J16", "j8", "J", "", "6", "-1", "+14", " 36", "208",
                                              "2147483647", "2147483648", "-2147483649", "99999999999999999999",
                                              "12abc", "abc", "J8 " };
        // The text comes half from the fixed list. Otherwise it is up to 23 random bytes with each
        // NUL turned into '0', so no terminator appears early.
        std::string t = rng.OneIn(2) ? rng.Pick(kTexts) : std::string();
        if (t.empty()) {
            Bytes b = rng.RandomBytes(rng.Below(24));
            for (BYTE& x : b)
                if (!x) x = '0';
            t.assign(b.begin(), b.end());
        }
        // The terminator is the last readable byte, so a reader that scans past it faults.
        const char* placed = (const char*)area.Place(t.c_str(), t.size() + 1);
        int n = ChannelTextToNumber(placed);
        long long model = 0;
        // Only the exact uppercase J texts map to J channels. "j8", "J" and "J8 " go through the
        // numeric reading, which stops at the letter and yields 0.
        if (t == "J8") model = 208;
        else if (t == "J12") model = 212;
        else if (t == "J16") model = 216;
        else {
            // atoi's reading, held within an int.
            const char* p = t.c_str();
            while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
            // The sign is noted before it is skipped, so "-1" gives 1 and is then negated to -1.
            bool negative = *p == '-';
            if (*p == '+' || *p == '-') ++p;
            // Digits accumulate, capped at INT_MAX + 1, so twenty nines cannot overflow a long
            // long. For "-2147483649" the value caps at 2147483648, is negated, and the clamp
            // keeps it at INT_MIN.
            for (; *p >= '0' && *p <= '9'; ++p) model = std::min(model * 10 + (*p - '0'), (long long)INT_MAX + 1);
            if (negative) model = -model;
            // After clamping, "2147483648" reads INT_MAX and "+14" reads 14.
            model = std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, model));
        }
        reader.Check(n == model, i, "\"" + t + "\" reads " + std::to_string(n));
        // Whatever number came out, including a clamped one, its text must read back as the same
        // number.
        CString shown = ChannelNumberToText(n);
        reader.Check(ChannelTextToNumber(shown) == n, i, "a channel text does not read back as its number");
    });
}

TEST(Channels, HexAndMacTexts)
{
    robust::GuardedArea area, out(4096);
    robust::Reader reader("hex-mac-texts", 20000, 1000000);
    reader.Each([&](robust::Rng& rng, long i) {
        // The character set adds non-hex letters and separators. Each character also has a
        // one-in-ten chance of being any byte.
        static const char kDigits[] = "0123456789abcdefABCDEFgG -:";
        size_t len = rng.Below(70);
        std::string t;
        for (size_t k = 0; k < len; ++k) t += rng.OneIn(10) ? (char)rng.Byte() : kDigits[rng.Below(sizeof(kDigits) - 1)];
        // Exactly len characters before the no-access page: no terminator.
        const char* text = (const char*)area.Place(t.data(), t.size());
        // An empty text is not passed to IsHexString. Otherwise the expected result is that all
        // len characters are hex digits.
        if (len > 0) {
            bool hex = IsHexString(text, (int)len) != FALSE;
            bool model = std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit((unsigned char)c); });
            reader.Check(hex == model, i, "IsHexString of \"" + robust::Hex(t.data(), t.size()) + "\"");
        }
        // Only whole pairs are decoded: a length of 7 gives 3 bytes, and the last character is
        // left over.
        int n = (int)(len / 2);
        // Exactly n output bytes sit before the no-access page, so writing a byte more faults.
        BYTE* bytes = out.Place(nullptr, (size_t)n);
        int decoded = HexStringToBytes(text, bytes, n);
        int model = 0;
        // The expected count is the leading run of pairs in which both characters are hex digits.
        // "a1zz0f" gives 1.
        while (model < n && std::isxdigit((unsigned char)t[2 * model]) && std::isxdigit((unsigned char)t[2 * model + 1]))
            ++model;
        reader.Check(decoded == model, i, "decoded " + std::to_string(decoded) + " of " + std::to_string(model) + " pairs");
        for (int k = 0; k < n; ++k) {
            // Every byte after the decoded pairs must read zero. The loop stops at the first
            // mismatch so one fault is reported once.
            BYTE want = k < model ? (BYTE)(HexDigitValue(t[2 * k]) * 16 + HexDigitValue(t[2 * k + 1])) : 0;
            if (!reader.Check(bytes[k] == want, i, "byte " + std::to_string(k) + " of the decoded text")) break;
        }
        // A MAC text: six bytes back out as the text they are printed to.
        Bytes mac = rng.RandomBytes(6);
        const BYTE* m = area.Place(mac.data(), 6);
        CString printed = FormatMacAddress(m);
        // Prefilling with ones catches a parse that writes nothing, unless the random MAC is
        // itself all ones.
        BYTE parsed[6] = { 1, 1, 1, 1, 1, 1 };
        ParseMacAddressString(printed, parsed);
        reader.Check(!std::memcmp(parsed, mac.data(), 6), i, std::string("\"") + printed.GetString() + "\" reads back as another");
        // The random text is parsed as well, and its result is not checked.
        ParseMacAddressString(CString(t.c_str()), parsed);
    });
}

// ---- The region word and the advanced block, from the simulated driver -----------------------

class DriverReaders : public ::testing::Test {
protected:
    // Every reader here needs the simulated adapter. OwnAdapter copies its device path into
    // g_szDevicePath only when it opened.
    void SetUp() override { ASSERT_TRUE(m_adapter.ok()); }
    // The given OID either fails with a non-success status or answers exactly the bytes in b.
    void Answer(DWORD oid, const Bytes& b, bool fails)
    {
        if (fails) m_sim.SetOidStatus(m_adapter.guid(), oid, (LONG)0xC0000001);
        else m_sim.SetOidAnswer(m_adapter.guid(), oid, b.data(), (DWORD)b.size());
    }
    robust::OwnAdapter m_adapter{ 0x39 };
    kqsim::SimClient& m_sim = m_adapter.sim();
    kqtest::ScratchAdapterKey m_key{ "KestiqRobustRegion" };
    kqtest::Restore<int> m_model{ g_nModelIndex }, m_mode{ g_nWirelessMode };
    kqtest::Restore<DWORD> m_region{ g_dwCountryRegion };
    kqtest::Restore<BOOL> m_dual{ g_bDualBand }, m_ht{ g_bHtDevice }, m_bg{ g_bRegionBgFlag }, m_a{ g_bRegionAFlag };
};

TEST_F(DriverReaders, TheRegionWord)
{
    // The Default subkey must exist so that channel values can be written to it or deleted from it
    // below.
    m_key.CreateSubkey("Default");
    robust::Reader reader("region", 200, 20000);
    reader.Each([&](robust::Rng& rng, long i) {
        g_nModelIndex = (int)rng.Below(9);
        g_bDualBand = rng.Below(2);
        g_bHtDevice = rng.Below(2);
        Bytes word = rng.RandomBytes(4);
        if (rng.OneIn(2)) word = { (BYTE)rng.Below(40), (BYTE)rng.Below(16), 0, 0 };
        // These set the 0x80 bit of the low byte and the 0x8000 bit of the word, which are the two
        // region flags.
        if (rng.OneIn(3)) word[0] |= 0x80;
        if (rng.OneIn(3)) word[1] |= 0x80;
        // One answer in four is 0 to 8 bytes long. A size above 4 is padded with one repeated
        // random byte.
        size_t size = rng.OneIn(4) ? rng.Below(9) : 4;
        word.resize(size, rng.Byte());
        bool fails = rng.OneIn(10);
        Answer(OID_VENDOR_COUNTRY_REGION, word, fails);
        static const char* const kModes[] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "-1",
                                              "", "x", "99999999999" };
        static const char* const kChannels[] = { "1", "6", "11", "14", "36", "165", "208", "0", "-5", "", "999" };
        // Both the adapter key and its Default subkey get a Channel value from the list, or have
        // the value removed.
        for (const char* sub : { (const char*)nullptr, "Default" }) {
            if (rng.OneIn(4)) RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, (m_key.Path() + (sub ? "\\Default" : "")).c_str(), "Channel");
            else WriteAdapterText(REGSTR_CHANNEL, rng.Pick(kChannels), sub);
        }
        WriteAdapterText(REGSTR_WIRELESS_MODE, rng.Pick(kModes));
        InitRegionAndChannel();
        // What the driver said, as far as it said it (a short answer is its
        // low bytes; the rest of the preset word is zero).
        DWORD said = 0;
        // For example, a 2-byte answer {0x05, 0x83} gives 0x8305. The region is then 0x0305, the
        // BG flag is TRUE (0x80 clear) and the A flag is FALSE.
        if (!fails && size >= 1) std::memcpy(&said, word.data(), std::min<size_t>(size, 4));
        if (size > 4) said = 0;   // more than the word: the query fails
        reader.Check(g_dwCountryRegion == (said & ~0x8080u), i, "the region word is not the driver's without its flags");
        reader.Check(g_bRegionBgFlag == !(said & 0x80) && g_bRegionAFlag == !(said & 0x8000), i, "the region flags");
        BYTE list[kMaxChannelListSize];
        int count = 0;
        // The allowed list is built for network type 1 with the mode that InitRegionAndChannel
        // left behind.
        BuildChannelList(1, g_nWirelessMode, 0, list, &count);
        for (const char* sub : { (const char*)nullptr, "Default" }) {
            int channel = -1;
            bool has = ReadAdapterInt(REGSTR_CHANNEL, &channel, sub) != FALSE;
            // A missing Channel value counts as not allowed, so both keys must hold a listed
            // channel whenever the list is non-empty.
            bool allowed = has && std::find(list, list + count, channel) != list + count;
            reader.Check(count == 0 || allowed, i, std::string(sub ? "Default's" : "the adapter key's") +
                                                       " channel " + std::to_string(channel) + " is not an allowed one");
        }
        // The answer is cleared so the next iteration's query meets only its own answer.
        m_sim.ClearOidAnswer(m_adapter.guid(), OID_VENDOR_COUNTRY_REGION);
    });
}

TEST_F(DriverReaders, TheAdvancedBlock)
{
    HKEY installer = nullptr;
    // The installer key holds the TX burst select value. It is removed after the loop.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, REGSTR_KEY_INSTALLER, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &installer, nullptr));
    robust::Reader reader("advanced-block", 200, 20000);
    reader.Each([&](robust::Rng& rng, long i) {
        Bytes block = rng.RandomBytes(32);
        // One block in three is 0 to 40 bytes long. Longer blocks are padded with one random byte.
        size_t size = rng.OneIn(3) ? rng.Below(41) : 32;
        block.resize(size, rng.Byte());
        bool fails = rng.OneIn(10);
        Answer(OID_VENDOR_ADVANCED_CONFIG, block, fails);
        // The driver takes at most the 32 bytes asked for: a longer answer fails.
        bool answered = !fails && size <= 32;

        // The sentinel shows whether a failed query wrote the mode anyway.
        int mode = -12345;
        BOOL ok = QueryAdhocMode(&mode);
        // The query succeeds only when 20 or more bytes arrive, enough to cover the little-endian
        // word at offset 16.
        reader.Check(ok == (answered && size >= 20), i, "the ad hoc mode of an answer of " + std::to_string(size) + " bytes");
        if (ok) reader.Check(mode == (int)robust::Le32(block, 16), i, "the ad hoc mode is not word 4");
        else reader.Check(mode == -12345, i, "a failed ad hoc query changed the mode");

        // The run-once TX burst choice sends the block back only when it came whole.
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, m_key.Path().c_str(), REGSTR_RUNONCE_TX_BURST);
        DWORD select = rng.Below(3);
        if (rng.OneIn(4)) RegDeleteValueA(installer, REGSTR_CONFIG_TX_BURST_SELECT);
        else RegSetValueExA(installer, REGSTR_CONFIG_TX_BURST_SELECT, 0, REG_DWORD, (const BYTE*)&select, 4);
        DWORD mark = 0;
        // The mark records the simulator's sequence, so the log read below holds only what the
        // run-once call set.
        m_sim.NextSeq(mark);
        ApplyRunOnceInitConfigTxBurst();
        std::vector<Bytes> sets;
        for (const kqsim::LogEntry& e : kqsim::AdapterLog(m_sim, m_adapter.guid(), mark))
            if (e.kind == KQSIM_LOG_SET && e.BaseOid() == OID_VENDOR_ADVANCED_CONFIG) sets.push_back(e.data);
        // The block is sent back only when exactly 32 bytes were answered.
        bool whole = answered && size == 32;
        if (reader.Check(sets.size() == (whole ? 1u : 0u), i,
                         std::to_string(sets.size()) + " sets after an answer of " + std::to_string(size) + " bytes") &&
            whole) {
            // The expected block is the driver's own, with word 0 replaced by the adapter key's TX
            // burst choice and word 6 (offset 24) zeroed. A missing choice stays -1, which becomes
            // 0xFFFFFFFF.
            Bytes expected = block;
            int choice = -1;
            ReadAdapterInt(REGSTR_TX_BURST, &choice);
            robust::PutLe32(expected, 0, (DWORD)choice);
            robust::PutLe32(expected, 24, 0);
            reader.Check(sets[0] == expected, i, "the block sent back is not the driver's with words 0 and 6 changed");
        }
        m_sim.ClearOidAnswer(m_adapter.guid(), OID_VENDOR_ADVANCED_CONFIG);
        // The answer and faults are cleared each iteration, so a failure set here does not carry
        // over.
        m_sim.ClearFaults(m_adapter.guid());
    });
    RegCloseKey(installer);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, REGSTR_KEY_INSTALLER);
}

}  // namespace
