/*
 * Maps the internet handle calls onto a table of InternetObjects. A session holds no connection,
 * while an opened URL holds a Connection whose Transfer writes into a BytePipe that
 * InternetReadFile drains. Closing a handle first closes the pipe, which wakes a blocked read, and
 * then destroys the transfer, which aborts and joins its thread.
 */
#include "platform/wininet/wininet.h"

#include <memory>
#include <mutex>
#include <string>

#include "platform/common/cp1251.h"
#include "platform/common/handle_table.h"
#include "platform/wininet/byte_pipe.h"
#include "platform/wininet/transfer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kPipeBytes = 256 * 1024;
constexpr auto kResponseWait = std::chrono::seconds(20);

// An open URL: the download thread fills the pipe that InternetReadFile drains.
class Connection {
  public:
    explicit Connection(const std::string& url)
        : pipe_(std::make_shared<net::BytePipe>(kPipeBytes)) {
        net::Request request{url, "http,https,ftp", {}};
        transfer_ = std::make_shared<net::Transfer>(
            request, [p = pipe_](const char* d, size_t n) { return p->write(d, n); },
            [p = pipe_](bool ok) { p->finish(ok); });
        // Uses a weak pointer so the pipe does not keep the transfer alive; once the transfer is
        // gone, the callback does nothing.
        pipe_->set_on_room([w = std::weak_ptr(transfer_)] {
            if (auto t = w.lock()) t->resume();
        });
        transfer_->start();
    }
    ~Connection() { close(); }

    bool wait_response() { return transfer_->wait_response(Clock::now() + kResponseWait); }
    // Because min equals n, a read waits for all n bytes (at most the 256 KiB capacity) or for the
    // end. A request for 1 MiB returns once 256 KiB are buffered.
    long read(char* buf, size_t n) { return pipe_->read(buf, n, n); }

    void close() {
        // The pipe closes first, so a blocked read fails at once and later writes are dropped as
        // if accepted, and the transfer does not pause while it is torn down.
        pipe_->close();
        pipe_->set_on_room(nullptr);
        std::lock_guard lock(close_mu_);
        // close can run from both InternetCloseHandle and the destructor, and the lock lets only
        // one of them at a time perform the reset that joins the download thread.
        transfer_.reset();
    }

  private:
    std::shared_ptr<net::BytePipe> pipe_;
    std::mutex close_mu_;
    std::shared_ptr<net::Transfer> transfer_;
};

struct InternetObject {
    std::unique_ptr<Connection> connection;  // null for a session
};

rt::HandleTable<InternetObject>& handles() {
    static rt::HandleTable<InternetObject> table(rt::kInternet);
    return table;
}

HINTERNET add(std::shared_ptr<InternetObject> obj) {
    return rt::to_handle<HINTERNET>(handles().add(std::move(obj)));
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass,
                        DWORD flags) {
    return add(std::make_shared<InternetObject>());
}

HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headers_length,
                           DWORD flags, DWORD_PTR context) {
    auto parent = handles().get(rt::from_handle(session));
    if (!parent || parent->connection || !url) return nullptr;
    std::string utf8 = cp1251::to_utf8(url);
    if (!net::scheme_allowed(utf8, "http,https,ftp")) return nullptr;
    auto obj = std::make_shared<InternetObject>();
    obj->connection = std::make_unique<Connection>(utf8);
    // On failure, obj is destroyed here and its Connection aborts the download.
    if (!obj->connection->wait_response()) return nullptr;
    return add(std::move(obj));
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD to_read, LPDWORD read) {
    if (!read) return FALSE;
    *read = 0;
    // The shared pointer keeps the object alive through the read even if another thread closes the
    // handle meanwhile.
    auto obj = handles().get(rt::from_handle(file));
    if (!obj || !obj->connection || (!buffer && to_read > 0)) return FALSE;
    if (to_read == 0) return TRUE;
    long got = obj->connection->read(static_cast<char*>(buffer), to_read);
    if (got < 0) return FALSE;
    *read = static_cast<DWORD>(got);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
    auto obj = handles().remove(rt::from_handle(handle));
    if (!obj) return FALSE;
    if (obj->connection) obj->connection->close();
    return TRUE;
}
