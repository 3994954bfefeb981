#pragma once

#include <curl/curl.h>

// What the libcurl clients (SMTP, HTTP) share: the library's global set-up, done once whichever
// thread comes first, and the deleter that frees its handles.
namespace CurlHandles {

void initialise();

struct Free {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

} // namespace CurlHandles
