// The client side of the network tests: a message table with the network's lines, the
// socket library started, the work tables allocated, a main window that hands the socket
// notifications to the client, and every link global back at its start value afterwards.
#pragma once

#include "platform/win.h"
#include "tests/support/net_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Loads a message table in which line n reads "L<n>", except the network's own lines: 183,
// 184, 185 and 207 carry the conversions they are formatted with ("... %s").
void NetMessageTableLoad();
void NetMessageTableUnload();

class NetClientTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The plain bytes of every read the receive path applied (when routeReads_ is on, a
    // read notification goes to the receive path instead of the protocol handlers; when it
    // is off, the read is left waiting for the test to take).
    std::vector<std::string> reads_;
    std::vector<int> readResults_;
    bool routeReads_ = true;
    NetTestWindow* window_ = nullptr;
};

// A frame as the server sends it, from the test's own reading of the frame rules.
std::string NetFrame(const std::string& body, int mode, unsigned salt);
