#pragma once

#include <QString>

#include <curl/curl.h>

// What the libcurl clients (SMTP, HTTP) share: the library's global set-up, done once whichever
// thread comes first, and the deleter that frees its handles.
namespace CurlHandles {

void initialise();

// The reasons a transfer failed, in the system's words (libcurl's own texts are English and are
// never shown):
// why the connection could not be made, from the system's error number of the last attempt;
QString connectFailure(CURL* handle);
// why the encrypted connection could not be made (a certificate that does not check out, a failed
// handshake), one sentence; empty for a code that is not about it.
QString tlsFailure(CURLcode code);
// whether the handle reached the server (a connection was made) before it failed.
bool reachedServer(CURL* handle);

struct Free {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

} // namespace CurlHandles
