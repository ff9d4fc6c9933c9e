// The network shutdown. This program never starts the socket library and opens no
// connection objects, so there is nothing to close and no WSACleanup is due; the state stays
// as start-up left it.
#include "runtime/system/thread.h"

namespace {

struct NetState {
    bool sockets_started = false;
};

NetState net;

}  // namespace

void net_end() {
    // With sockets started, connections would be closed and WSACleanup called here; this
    // program has neither, and the platform offers no WSOCK32.
    net.sockets_started = false;
}
