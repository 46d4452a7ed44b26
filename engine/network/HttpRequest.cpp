/*
 * Replaces a request's body with a copy of the caller's bytes.
 */
#include "engine/network/HttpRequest.h"

#include "engine/base/CallObserver.h"

namespace veng::network {

void HttpRequest::setRequestData(const char* data, size_t length) {
    noteCall("HttpRequest::setRequestData", static_cast<unsigned long long>(length));
    // Null data empties the body, whatever the length.
    if (data)
        _requestData.assign(data, data + length);
    else
        _requestData.clear();
}

}  // namespace veng::network
