#include "engine/network/HttpsRedirectGuard.h"

#include <curl/curl.h>
#include <strings.h>

namespace veng::network {

namespace {

bool namesHttps(const char* schemeOrUrl) {
    return schemeOrUrl && strncasecmp(schemeOrUrl, "https", 5) == 0 &&
           (schemeOrUrl[5] == '\0' || schemeOrUrl[5] == ':');
}

}  // namespace

void HttpsRedirectGuard::attach(CURL* easy, const char* url) {
    _easy = easy;
    _secure = false;
    _refused = false;
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, namesHttps(url) ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onRequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
}

// Runs once per hop, on a connection made for it and before its request goes
// out, so a refused hop sends nothing.
int HttpsRedirectGuard::onRequest(void* guard, char*, char*, int, int) {
    auto* self = static_cast<HttpsRedirectGuard*>(guard);
    char* scheme = nullptr;
    curl_easy_getinfo(self->_easy, CURLINFO_SCHEME, &scheme);
    if (namesHttps(scheme)) {
        self->_secure = true;
        return CURL_PREREQFUNC_OK;
    }
    if (!self->_secure) return CURL_PREREQFUNC_OK;
    self->_refused = true;
    return CURL_PREREQFUNC_ABORT;
}

}  // namespace veng::network
