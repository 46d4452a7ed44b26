// libwebsockets, opened when a script first opens a WebSocket rather than at
// launch. The WebSocket calls the library only through this table, and only
// once loadWebSocketLibrary has succeeded. The table also holds the start of
// the TLS library the WebSocket library uses (found among its dependencies),
// which the WebSocket starts on the main thread, and that library's SHA-1,
// which the opening handshake of a plain connection needs.
#pragma once

#include <libwebsockets.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>

#include "engine/base/SharedLibrary.h"

namespace veng::network {

// clang-format off
#define VENG_WEBSOCKET_FUNCTIONS(X)                                                       \
    X(lws_set_log_level) X(lws_parse_uri) X(lws_create_context) X(lws_context_destroy)    \
    X(lws_create_vhost)                                                                   \
    X(lws_get_opaque_user_data) X(lws_client_connect_via_info) X(lws_service)             \
    X(lws_cancel_service) X(lws_callback_on_writable) X(lws_write) X(lws_close_reason)    \
    X(lws_set_timeout) X(lws_remaining_packet_payload) X(lws_is_final_fragment)           \
    X(lws_frame_is_binary) X(lws_rx_flow_control) X(lws_set_timer_usecs) X(OPENSSL_init_ssl)   \
    X(SHA1)
// clang-format on

struct WebSocketFunctions {
    VENG_WEBSOCKET_FUNCTIONS(VENG_LIBRARY_FUNCTION)
};

// Opens the library on the first call; false (with a log line) when it or one
// of the functions above is missing, on this call and every later one. Any
// thread.
bool loadWebSocketLibrary();

// The table loadWebSocketLibrary filled.
const WebSocketFunctions& websockets();

}  // namespace veng::network
