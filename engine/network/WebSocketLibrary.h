// libwebsockets, opened when a script first opens a WebSocket rather than at
// launch. The WebSocket calls the library only through this table, and only
// once loadWebSocketLibrary has succeeded. The library runs the service loop
// and its sockets; the protocol and its TLS are the client's own, and so are
// the writes to a socket (the library keeps no bytes of its own). The table
// therefore also holds the TLS library the WebSocket library uses (found
// among its dependencies): its start, which the WebSocket runs on the main
// thread, the client set-up and sessions of wss:// connections over memory
// buffers, and the SHA-1 the opening handshake needs.
#pragma once

#include <libwebsockets.h>
#include <openssl/err.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>

#include "engine/base/SharedLibrary.h"

namespace veng::network {

// clang-format off
#define VENG_WEBSOCKET_FUNCTIONS(X)                                                       \
    X(lws_set_log_level) X(lws_parse_uri) X(lws_create_context) X(lws_context_destroy)    \
    X(lws_get_opaque_user_data) X(lws_client_connect_via_info) X(lws_service)             \
    X(lws_cancel_service) X(lws_callback_on_writable) X(lws_get_socket_fd)                \
    X(lws_set_timeout) X(lws_rx_flow_control) X(lws_set_timer_usecs) X(OPENSSL_init_ssl)  \
    X(SHA1)
#define VENG_WEBSOCKET_TLS_FUNCTIONS(X)                                                   \
    X(TLS_client_method) X(SSL_CTX_new) X(SSL_CTX_free) X(SSL_CTX_set_verify)             \
    X(SSL_CTX_load_verify_locations) X(SSL_new) X(SSL_free) X(SSL_set_bio)                \
    X(SSL_set_connect_state) X(SSL_set1_host) X(SSL_ctrl) X(SSL_do_handshake)             \
    X(SSL_read) X(SSL_write) X(SSL_get_error) X(SSL_pending) X(BIO_new) X(BIO_s_mem)      \
    X(BIO_read) X(BIO_write) X(BIO_ctrl_pending) X(BIO_free) X(ERR_clear_error)
// clang-format on

struct WebSocketFunctions {
    VENG_WEBSOCKET_FUNCTIONS(VENG_LIBRARY_FUNCTION)
    VENG_WEBSOCKET_TLS_FUNCTIONS(VENG_LIBRARY_FUNCTION)
};

// Opens the library on the first call; false (with a log line) when it or one
// of the functions above is missing, on this call and every later one. Any
// thread.
bool loadWebSocketLibrary();

// The table loadWebSocketLibrary filled.
const WebSocketFunctions& websockets();

}  // namespace veng::network
