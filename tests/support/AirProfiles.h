// Stored profiles for networks of the default simulated air
// (sim/scenarios/default.txt), as the tests write them.
#pragma once

#include "core/ProfileStore.h"

namespace kqtest {

// Kestiq-Home: WPA2-PSK with AES and the network's key.
inline ProfileSettings HomeProfile()
{
    ProfileSettings s;
    s.ssid = "Kestiq-Home";
    s.networkType = 1;
    s.authChoice = AUTH_CHOICE_WPA2_PSK;
    s.encryptionChoice = ENCR_CHOICE_AES;
    s.preSharedKey = "kestiq-secret";
    return s;
}

// Kestiq-Corp: WPA2 with AES over 802.1X, the 802.1X settings left at their defaults.
inline ProfileSettings CorpProfile()
{
    ProfileSettings s;
    s.ssid = "Kestiq-Corp";
    s.networkType = 1;
    s.authChoice = AUTH_CHOICE_WPA2;
    s.encryptionChoice = ENCR_CHOICE_AES;
    s.use8021x = TRUE;
    return s;
}

// Kestiq-Corp logged in to with PEAP as the server's account, alice.
inline ProfileSettings CorpPeapProfile()
{
    ProfileSettings s = CorpProfile();
    s.dot1x.eapMethod = 0;
    s.dot1x.identity = "alice";
    s.dot1x.tunnelId = "alice";
    s.dot1x.tunnelPassword = "wonderland";
    return s;
}

}  // namespace kqtest
