/*
 * Shows a page after an authentication attempt fails, tells the user why and, when the failure
 * concerns credentials, asks for identity, password and domain. Each showing reads
 * g_nAuthFailReason and the current profile's EAP method. These pick the message and decide which
 * input rows ShowRows makes visible; hiding wipes what was typed. OK checks the input, writes it
 * through WriteCredentials into the adapter key and the named profile, and resumes auto-connect.
 * It then either reapplies the stored configuration or sets the SSID of g_pAuthPort again. Both
 * buttons end by switching to the link-status panel.
 */
#include "pages/CredentialPromptDlg.h"

#include <cstring>
#include <utility>
#include <vector>

#include "auth/SupplicantBinding.h"
#include "core/EngineDoor.h"
#include "core/OidChannel.h"
#include "core/ProfileStore.h"
#include "core/RegistryStore.h"
#include "core/StationConfig.h"
#include "pagebase/PanelDoor.h"
#include "widgets/MessageBoxDlg.h"

namespace {

// Values of the profile's eapMethod; their order must match kTimeoutMessages, which OnShowWindow
// indexes by method.
enum { METHOD_PEAP = 0, METHOD_TLS = 1, METHOD_TTLS = 2, METHOD_FAST = 3, METHOD_MD5 = 4, METHOD_LEAP = 5 };
// g_nAuthFailReason
enum { FAIL_TIMEOUT = 0, FAIL_BAD_CREDENTIAL = 1, FAIL_UNKNOWN = 2 };

// The time-out sentence of each method.
const UINT kTimeoutMessages[] = { IDS_PROMPT_TIMEOUT_PEAP, IDS_PROMPT_TIMEOUT_TLS,  IDS_PROMPT_TIMEOUT_TTLS,
                                  IDS_PROMPT_TIMEOUT_FAST, IDS_PROMPT_TIMEOUT_MD5, IDS_PROMPT_TIMEOUT_LEAP };

// Layout (pixels of the panel's client area): label and value columns, one
// row per item.
const int kLabelLeft = 40, kLabelWidth = 150, kValueLeft = 200, kValueWidth = 540, kEditWidth = 260;
const int kRowHeight = 22;
const int kCardTop = 16, kProfileTop = 40, kMessageTop = 64, kMessageHeight = 48;
const int kIdentityTop = 120, kPasswordTop = 152, kDomainTop = 184;
const int kButtonTop = 226, kButtonWidth = 100, kButtonHeight = 30;

// Control ids of a label and its value, plus the string id of the label text; shared by the layout
// table in OnInitDialog and by ShowRows.
struct Row {
    UINT label, value, text;
};
const Row kIdentityRow = { IDC_PROMPT_IDENTITY_LABEL, IDC_PROMPT_IDENTITY, IDS_CRED_TUNNEL_IDENTITY };
const Row kPasswordRow = { IDC_PROMPT_PASSWORD_LABEL, IDC_PROMPT_PASSWORD, IDS_CRED_TUNNEL_PASSWORD };
const Row kDomainRow = { IDC_PROMPT_DOMAIN_LABEL, IDC_PROMPT_DOMAIN, IDS_CRED_DOMAIN };

}  // namespace

BEGIN_MESSAGE_MAP(CCredentialPromptDlg, CChildPage)
    ON_WM_SHOWWINDOW()
    ON_BN_CLICKED(IDC_PROMPT_OK, OnOK)
    ON_BN_CLICKED(IDC_PROMPT_CANCEL, OnCancel)
END_MESSAGE_MAP()

void CCredentialPromptDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_PROMPT_CARD, m_strCard);
    DDX_Text(pDX, IDC_PROMPT_PROFILE, m_strProfile);
    DDX_Text(pDX, IDC_PROMPT_MESSAGE, m_strMessage);
    DDX_Text(pDX, IDC_PROMPT_IDENTITY, m_strIdentity);
    DDX_Text(pDX, IDC_PROMPT_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_PROMPT_DOMAIN, m_strDomain);
}

BOOL CCredentialPromptDlg::OnInitDialog()
{
    m_btnOk.SubclassDlgItem(IDC_PROMPT_OK, this);
    m_btnCancel.SubclassDlgItem(IDC_PROMPT_CANCEL, this);
    CChildPage::OnInitDialog();
    // Each label is placed 3 pixels below its row top and is 18 high. The message row is 48 high
    // to hold more lines, and the three edit rows are 260 wide instead of 540.
    struct { UINT label, value, text; int top, valueWidth, height; } const rows[] = {
        { IDC_PROMPT_CARD_LABEL, IDC_PROMPT_CARD, IDS_CARD_NAME_LABEL, kCardTop, kValueWidth, kRowHeight },
        { IDC_PROMPT_PROFILE_LABEL, IDC_PROMPT_PROFILE, IDS_PROFILE_NAME_LABEL, kProfileTop, kValueWidth, kRowHeight },
        { IDC_PROMPT_MESSAGE_LABEL, IDC_PROMPT_MESSAGE, IDS_PROMPT_MESSAGE, kMessageTop, kValueWidth, kMessageHeight },
        { kIdentityRow.label, kIdentityRow.value, kIdentityRow.text, kIdentityTop, kEditWidth, kRowHeight },
        { kPasswordRow.label, kPasswordRow.value, kPasswordRow.text, kPasswordTop, kEditWidth, kRowHeight },
        { kDomainRow.label, kDomainRow.value, kDomainRow.text, kDomainTop, kEditWidth, kRowHeight },
    };
    for (const auto& r : rows) {
        PlaceControl(GetDlgItem(r.label), kLabelLeft, r.top + 3, kLabelWidth, 18, r.text);
        PlaceControl(GetDlgItem(r.value), kValueLeft, r.top, r.valueWidth, r.height, 0);
    }
    // What is typed is stored: no more than the store reads back.
    for (const Row* r : { &kIdentityRow, &kPasswordRow, &kDomainRow })
        ::SendMessageA(::GetDlgItem(m_hWnd, r->value), EM_LIMITTEXT, kProfileTextMax - 1, 0);
    // Both buttons end at the value column's right edge: okLeft = 200 + 540 − 200 − 20 = 520, so
    // OK spans 520–620 and Cancel 640–740.
    int okLeft = kValueLeft + kValueWidth - 2 * kButtonWidth - 20;
    PlaceControl(&m_btnOk, okLeft, kButtonTop, kButtonWidth, kButtonHeight, IDS_OK);
    PlaceControl(&m_btnCancel, okLeft + kButtonWidth + 20, kButtonTop, kButtonWidth, kButtonHeight, IDS_CANCEL);
    for (CSkinButton* b : { &m_btnOk, &m_btnCancel }) b->BuildSkin(2, 8, 10, 0, RGB(0, 0, 0), 0, 0);
    ShowRows();
    return TRUE;
}

// −1 when no profile is current; ShowRows then hides the password row and OnShowWindow finds no
// time-out text.
int CCredentialPromptDlg::Method() const { return g_pCurProfile ? (int)g_pCurProfile->eapMethod : -1; }

void CCredentialPromptDlg::ShowRows()
{
    // Identity appears whenever credentials are wanted, password for every known method except
    // TLS, and domain only for FAST and LEAP. With method −1 only the identity row shows.
    int method = Method();
    bool identity = m_bCredentialsWanted != FALSE;
    bool password = identity && method >= 0 && method != METHOD_TLS;
    bool domain = identity && (method == METHOD_FAST || method == METHOD_LEAP);
    for (auto shown : { std::make_pair(kIdentityRow, identity), std::make_pair(kPasswordRow, password),
                        std::make_pair(kDomainRow, domain) }) {
        int cmd = shown.second ? SW_SHOW : SW_HIDE;
        ::ShowWindow(::GetDlgItem(m_hWnd, shown.first.label), cmd);
        ::ShowWindow(::GetDlgItem(m_hWnd, shown.first.value), cmd);
    }
}

void CCredentialPromptDlg::OnShowWindow(BOOL show, UINT)
{
    // Lets the base class handle the message first. The three inputs are emptied on both showing
    // and hiding; on hiding, UpdateData(FALSE) pushes the empty values into the edit controls so
    // typed text does not stay in them.
    Default();
    m_strIdentity.Empty();
    m_strPassword.Empty();
    m_strDomain.Empty();
    if (!show) {
        UpdateData(FALSE);
        return;
    }
    m_strProfile.Empty();
    if (!ReadAdapterText("DriverDesc", m_strCard)) m_strCard.Empty();
    // Only a stored profile has a name; a one-off connection's failure never
    // shows (or writes) the last activated one.
    m_strProfile = PortProfileName();

    int method = Method();
    m_strMessage.Empty();
    // Reset before the switch so only the two credential failures ask for input; a time-out or any
    // other reason leaves the rows hidden.
    m_bCredentialsWanted = FALSE;
    switch (g_nAuthFailReason) {
    case FAIL_UNKNOWN:
        m_strMessage = StringFromTable(IDS_PROMPT_EAP_FAILURE);
        m_bCredentialsWanted = TRUE;
        break;
    case FAIL_BAD_CREDENTIAL:
        m_strMessage = StringFromTable(IDS_PROMPT_BAD_CREDENTIAL);
        m_bCredentialsWanted = TRUE;
        break;
    case FAIL_TIMEOUT:
        // Bounds check on the six-entry table: method −1 or above 5 leaves the message empty.
        if (method >= 0 && method < (int)(sizeof(kTimeoutMessages) / sizeof(kTimeoutMessages[0])))
            m_strMessage = StringFromTable(kTimeoutMessages[method]);
        break;
    default:
        break;
    }
    ShowRows();
    UpdateData(FALSE);
}

void CCredentialPromptDlg::WriteCredentials()
{
    std::vector<std::pair<int, CString>> values;
    if (Method() == METHOD_LEAP) {
        values = { { PV_LEAP_USER_NAME, m_strIdentity }, { PV_LEAP_PASSWORD, m_strPassword },
                   { PV_LEAP_DOMAIN_NAME, m_strDomain } };
    } else {
        // For methods other than LEAP the typed identity goes to both PV_ID and PV_TUNNEL_ID and
        // the password to PV_TUNNEL_PASSWORD; only MD5 also fills PV_PASSWORD.
        values.push_back({ PV_ID, m_strIdentity });
        if (Method() == METHOD_MD5) values.push_back({ PV_PASSWORD, m_strPassword });
        values.push_back({ PV_TUNNEL_ID, m_strIdentity });
        values.push_back({ PV_TUNNEL_PASSWORD, m_strPassword });
        values.push_back({ PV_DOMAIN_NAME, m_strDomain });
    }
    // Every value into the adapter key first, then into the profile's own key.
    for (const auto& v : values) WriteActiveProfileValue("", v.first, v.second);
    // A one-off connection has an empty m_strProfile, so its credentials reach only the adapter
    // key.
    if (!m_strProfile.IsEmpty())
        for (const auto& v : values) WriteProfileValue(m_strProfile, v.first, v.second);
}

void CCredentialPromptDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_bCredentialsWanted) {
        if (m_strIdentity.IsEmpty()) {
            ShowMessageDlg("Must input Identity");
            return;
        }
        // TLS needs no password, matching ShowRows, which hides that row for TLS.
        if (m_strPassword.IsEmpty() && Method() != METHOD_TLS) {
            ShowMessageDlg("Must input Password");
            return;
        }
    }
    // Credentials are stored and reapplied only for a bad-credential or unknown failure on a port
    // set up from a stored profile; in every other case the SSID is set again as it was.
    bool retry = (g_nAuthFailReason == FAIL_BAD_CREDENTIAL || g_nAuthFailReason == FAIL_UNKNOWN) &&
                 m_bCredentialsWanted && PortConfiguredForStoredProfile();
    // Written before auto-connect resumes and before the configuration is applied, so the
    // reapplied configuration carries the new values.
    if (retry) WriteCredentials();
    ResumeAutoConnect();
    if (retry) {
        // The port still holds the credentials that failed: the stored
        // configuration, now with what was typed, is applied again.
        ApplyStoredConfiguration();
    } else if (g_pAuthPort) {
        NDIS_802_11_SSID ssid = {};
        DWORD length = g_pAuthPort->assocParams.ssidLength;
        // NDIS_802_11_SSID holds 32 bytes: a stored length of 40 is cut to 32, so memcpy stays
        // inside ssid.Ssid.
        ssid.SsidLength = length > 32 ? 32 : length;
        std::memcpy(ssid.Ssid, g_pAuthPort->assocParams.ssid, ssid.SsidLength);
        SetOid(OID_802_11_SSID, &ssid, sizeof(ssid), nullptr, 3);
    }
    if (g_pPanelDoor) g_pPanelDoor->ShowPanel(PANEL_LINK_STATUS);
}

void CCredentialPromptDlg::OnCancel()
{
    // Cancel stores nothing and stops auto-connect instead of resuming it.
    StopAutoConnect();
    if (g_pPanelDoor) g_pPanelDoor->ShowPanel(PANEL_LINK_STATUS);
}
