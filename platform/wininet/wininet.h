// The internet calls of the recording connection: a session, a URL opened in it, blocking
// reads of the raw bytes, and closing. Handles are checked; a read blocked in one thread
// returns (FALSE) as soon as another thread closes its handle.
#pragma once

#include "platform/common/wintypes.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_FLAG_PASSIVE 0x08000000
#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000

// A session; no network traffic. NULL only when no handle is left.
HINTERNET InternetOpenA(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass,
                        DWORD flags);

// Opens an http, https or ftp URL in a session and blocks until the response headers have
// come (redirects among http and https are followed). NULL on failure. No ICY request header
// is sent, so the bytes read are the server's plain stream.
HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headers_length,
                           DWORD flags, DWORD_PTR context);

// Sets *read to 0, then waits until `to_read` bytes have come, the data ends or an error
// occurs. The end of the data is TRUE with *read 0.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD to_read, LPDWORD read);

// Ends the session or connection; the handle is refused from then on.
BOOL InternetCloseHandle(HINTERNET handle);
