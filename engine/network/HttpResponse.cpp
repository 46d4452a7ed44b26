/*
 * Ties a response to its request, held until the response is destroyed.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace veng::network {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {}

HttpResponse::~HttpResponse() = default;

}  // namespace veng::network
