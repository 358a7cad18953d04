// `bench serve`: one aircraft on many screens. One host and one aircraft
// fly the panel of --panel (and the scenario of --scenario); the server
// serves the page's site over HTTP and, on the same port, a WebSocket
// protocol ("zanth-panel", protocol.h) through which each page opened with
// ?remote shows its view of that aircraft and sends its clicks and keys
// back. A click on one screen shows on every screen at the next update.
//
// Listens on 127.0.0.1:8080 unless --listen says otherwise. What the server
// does is written to standard output, a line each: where it listens,
// clients coming and going, clients refused and why, and "serve: closed".
#pragma once

#include <string>

#include "session/options.h"

namespace bench {

// Serves until SIGINT or SIGTERM. Returns the exit status; throws
// std::runtime_error when the panel does not load or the port cannot be
// listened on, and UsageError for a --listen that is no ADDR:PORT.
int run_serve(const Options& options);

}  // namespace bench
