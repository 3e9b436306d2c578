// A simulated adapter of a reader's own: while it lives the product's OID
// channel talks to it, so that the reader can have its driver answer any
// bytes (SetOidAnswer) and fail any query (SetOidStatus).
#pragma once

#include <string>

#include "core/OidChannel.h"
#include "sim/client/SimTestSupport.h"
#include "support/Restore.h"

namespace robust {

class OwnAdapter {
public:
    explicit OwnAdapter(int n) : m_adapter(m_sim, n)
    {
        if (ok()) lstrcpynA(g_szDevicePath, m_adapter.DevicePath().c_str(), MAX_PATH);
    }
    bool ok() const { return m_sim.IsOpen() && m_adapter.ok(); }
    kqsim::SimClient& sim() { return m_sim; }
    const std::string& guid() const { return m_adapter.guid(); }

private:
    kqtest::Restore<char[MAX_PATH]> m_path{ g_szDevicePath };
    kqsim::SimClient& m_sim = kqsim::SharedTestClient();
    kqsim::TestAdapter m_adapter;
};

}  // namespace robust
